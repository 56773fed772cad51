// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class FolderView;

// Serves the view at the mount point through FUSE, read-only, in the foreground, until SIGINT,
// SIGTERM, SIGHUP or SIGQUIT arrives or the view is unmounted from outside ("fusermount3 -u"); a signal
// unmounts it. mounted is called once the view is in place. Returns the number of the signal that
// ended the view, 0 when it was unmounted from outside. Raises AppError when the view cannot
// be mounted (nothing is then mounted), and when a signal finds it busy: it is then detached, so
// nothing stays mounted, and the programs still using it lose their files.
int ServeFolderView(FolderView& view, const QString& mountPoint, const std::function<void()>& mounted);

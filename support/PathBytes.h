// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// File names are bytes and need not be UTF-8. A path is held in a QString as its bytes read as
// UTF-8, where every byte that is not part of a valid UTF-8 character is kept as the lone
// surrogate U+DC00 + byte (U+DC80 to U+DCFF, as Python's "surrogateescape"). Valid UTF-8 never
// holds such a surrogate, so the mapping is lossless both ways: PathToBytes(PathFromBytes(b)) == b
// for any bytes. Every path that reaches the system goes through PathToBytes; every name the
// system gives (directory entries, the command line, settings files) comes through PathFromBytes.
// Qt's own file classes encode names as UTF-8 with loss and are not used for user paths.
QString PathFromBytes(QByteArrayView bytes);
QByteArray PathToBytes(QStringView path);

// A path as Qt's own file classes give it (its file dialogs, completers and models decode names as
// UTF-8 and put U+FFFD for bytes that are not): each part that does not exist under that name is
// matched against the entries of its folder as Qt shows them, and a single match takes that
// entry's true bytes. Parts that exist, that do not exist at all (a new file) or match more than
// one entry stay as given.
QString PathFromQtName(const QString& path);

// The path as messages show it: each kept byte written as "\xNN" (two capital hex digits).
QString PathForDisplay(QString path);

// What the system says a path is, following symbolic links; nothing is opened.
bool IsExistingFile(const QString& path); // a regular file
bool IsExistingFolder(const QString& path);
bool PathExists(const QString& path);

// The path made absolute against the current directory, "." and ".." parts folded away as text
// (no links resolved).
QString AbsolutePath(const QString& path);

// The last part of a path, after its last '/'.
QString PathFileName(const QString& path);

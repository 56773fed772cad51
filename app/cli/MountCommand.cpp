// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliConversion.h"
#include "CliOutput.h"
#include "Codec.h"
#include "Commands.h"
#include "FolderView.h"
#include "FuseMount.h"
#include "MountChecks.h"
#include "PathBytes.h"

namespace {
int Mount(const CliOptions& options) {
    const QStringList& operands = options.Operands(2, 2);
    // Any target other than ".smp", including the default, gives the unscrambling view.
    const ViewDirection direction = TargetOption(options) == u".smp" ? ViewDirection::ToSmp : ViewDirection::ToMp3;
    // Both paths are made absolute before the checks, so the checks, the view and the message all
    // use the same full paths.
    const QString folder = AbsolutePath(operands[0]);
    const QString mountPoint = AbsolutePath(operands[1]);
    CheckMountFolders(folder, mountPoint);
    CheckScrambleKey(options, direction == ViewDirection::ToSmp);
    // The view keeps the settings in force now, whatever happens to the key file later.
    FolderView view(PathToBytes(folder).toStdString(), direction, Algorithm());
    // This call blocks while the view is served. The callback prints the message unless --quiet is
    // given; the mount point fills two of its places.
    const int signal = ServeFolderView(view, mountPoint, [&] {
        if (!options.Has(QStringLiteral("quiet")))
            PrintMessage(
                Message(direction == ViewDirection::ToMp3 ? Text::CLI_MOUNT_UNSCRAMBLED : Text::CLI_MOUNT_SCRAMBLED,
                        {folder, mountPoint, mountPoint}));
    });
    // Ended by a signal, the command says so as every command does: 128 + the signal's number.
    return signal == 0 ? ExitSuccess : 128 + signal;
}
} // namespace

CliCommand MountCommand() {
    return {
        QStringLiteral("mount"),
        QStringLiteral("[--to mp3|smp] DIR MOUNTPOINT"),
        QStringLiteral("Shows the folder DIR, subfolders included, at the empty folder MOUNTPOINT, read-only: "
                       "with --to mp3 (the default) every \".smp\" file appears as \".mp3\" and reads unscrambled, "
                       "with --to smp every \".mp3\" file appears as \".smp\" and reads scrambled; other files "
                       "appear as they are. A file whose new name another file already has keeps its own name "
                       "and is not converted. Runs until Ctrl-C, SIGTERM or \"fusermount3 -u MOUNTPOINT\", "
                       "then unmounts the view. Exit status 0 after \"fusermount3 -u\", 128 + the signal's "
                       "number after a signal (130 for Ctrl-C, 143 for SIGTERM)."),
        {{QStringLiteral("to"), QStringLiteral("mp3|smp"), QStringLiteral("the type the view shows (default mp3)")}},
        Mount};
}

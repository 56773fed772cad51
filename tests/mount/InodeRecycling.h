// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

// A removed file and a later file that the file system gave its inode number (names in their
// folder). The removed file held "the old file " and its name, the later one "the new file " and
// its name.
struct RecycledInode {
    QByteArray removed;
    QByteArray later;
};

// Makes a later file get the inode number of a removed one in folder. Each round writes a file, lets
// known(name, attributes) show it to the view under test, removes it and creates files until one
// gets a removed file's number. Tests running beside this one may take a freed number first, so
// each round removes another. Both names are empty when the file system gave no number again.
inline RecycledInode RecycleInode(const QByteArray& folder,
                                  const std::function<void(const QByteArray& name, const struct stat&)>& known) {
    const auto path = [&](const QByteArray& name) { return QByteArray(folder + '/' + name); };
    const auto make = [&](const QByteArray& name, const QByteArray& text, struct stat& attributes) {
        WriteAll(QFile::decodeName(path(name)), text + name);
        return ::stat(path(name).constData(), &attributes) == 0;
    };
    std::map<ino_t, QByteArray> removed; // inode number -> the name it had
    for (int round = 0; round < 20; ++round) {
        const QByteArray old = "old" + QByteArray::number(round) + ".txt";
        struct stat attributes {};
        if (!make(old, "the old file ", attributes)) {
            ADD_FAILURE() << path(old).constData();
            return {};
        }
        known(old, attributes);
        if (::testing::Test::HasFatalFailure() || ::unlink(path(old).constData()) != 0)
            return {};
        removed[attributes.st_ino] = old;
        for (int i = 0; i < 1'000; ++i) {
            const QByteArray later = "new" + QByteArray::number(round) + '-' + QByteArray::number(i) + ".txt";
            if (!make(later, "the new file ", attributes)) {
                ADD_FAILURE() << path(later).constData();
                return {};
            }
            if (const auto found = removed.find(attributes.st_ino); found != removed.end())
                return {found->second, later};
        }
    }
    return {};
}

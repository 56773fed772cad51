// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bass.h"

#include <cstdint>
#include <utility>

// A user stream of the layer together with its user data, which it holds itself: the stream is
// freed (its close operation called) before the data goes, so the layer never calls into data
// that is gone, whatever the order in which the caller's objects end. Handle() is 0 when the layer
// refused the stream (BASS_ErrorGetCode tells why); the data is there all the same.
template <typename Data> class UserDataStream {
public:
    // Makes the data from the arguments, then the stream over it (file system 1, buffered).
    template <typename... Arguments>
    UserDataStream(const BASS_FILEPROCS& procs, std::uint32_t flags, Arguments&&... arguments)
        : m_data(std::forward<Arguments>(arguments)...),
          m_handle(BASS_StreamCreateFileUser(STREAMFILE_BUFFER, flags, &procs, &m_data)) {}
    ~UserDataStream() {
        if (m_handle != 0)
            BASS_StreamFree(m_handle);
    }
    UserDataStream(const UserDataStream&) = delete;
    UserDataStream& operator=(const UserDataStream&) = delete;

    HSTREAM Handle() const { return m_handle; }
    Data& UserData() { return m_data; }
    const Data& UserData() const { return m_data; }

private:
    Data m_data;
    const HSTREAM m_handle;
};

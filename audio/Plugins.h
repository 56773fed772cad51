// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bass.h"
#include "BassPlugin.h"
#include "Decoder.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A loaded plug-in library. Its code stays loaded while a plug-in list or a decoder holds it.
class Plugin {
public:
    // Loads the library at path and checks that it is a plug-in of this layer; throws BassError.
    explicit Plugin(const std::string& path);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const BassPluginDescription& Description() const { return *m_description; }
    const std::string& Path() const { return m_path; }
    bool HandlesExtension(std::string_view extension) const;

private:
    std::string m_path;
    void* m_library = nullptr;
    const BassPluginDescription* m_description = nullptr;
};

// The plug-in's decoder for the bytes, or nullptr when the plug-in does not take them.
std::unique_ptr<Decoder> OpenPluginDecoder(std::shared_ptr<const Plugin> plugin, SourceCursor& cursor);

// The process-wide list of loaded plug-ins, in the order they were loaded.
HPLUGIN AddPlugin(const std::string& path); // throws BassError
void RemovePlugin(HPLUGIN handle);          // 0 removes all; throws BassError
std::vector<std::shared_ptr<const Plugin>> LoadedPlugins();

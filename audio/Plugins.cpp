// SPDX-License-Identifier: GPL-3.0-or-later
#include "Plugins.h"

#include "BassError.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <utility>

namespace {
// Owns a decoder handle from the plug-in's open call. The shared pointer to the plug-in keeps its
// library loaded until close has run, even after RemovePlugin drops it from the list.
class PluginDecoder final : public Decoder {
public:
    PluginDecoder(std::shared_ptr<const Plugin> plugin, void* decoder, BassPluginFormat format)
        : m_plugin(std::move(plugin)), m_decoder(decoder), m_format(format) {}
    ~PluginDecoder() override { Calls().close(m_decoder); }
    PluginDecoder(const PluginDecoder&) = delete;
    PluginDecoder& operator=(const PluginDecoder&) = delete;

    int Rate() const override { return m_format.rate; }
    int Channels() const override { return m_format.channels; }
    std::size_t Read(float* frames, std::size_t count) override {
        const std::int64_t done = Calls().read(m_decoder, frames, static_cast<std::int64_t>(count));
        // A zero or negative result counts as the end. A count above the one asked for is cut to
        // it: 5000 for a request of 4096 gives 4096.
        return done > 0 ? static_cast<std::size_t>(std::min<std::int64_t>(done, static_cast<std::int64_t>(count))) : 0;
    }
    bool Seek(std::uint64_t frame) override { return Calls().seek(m_decoder, static_cast<std::int64_t>(frame)) != 0; }
    std::int64_t Length() override { return Calls().length(m_decoder); }

private:
    const BassPluginDescription& Calls() const { return m_plugin->Description(); }

    std::shared_ptr<const Plugin> m_plugin;
    void* m_decoder;
    BassPluginFormat m_format;
};

struct PluginEntry {
    HPLUGIN handle;
    std::shared_ptr<const Plugin> plugin;
};

// Guards plugins and lastHandle. Handles go up from 1, which keeps 0 free to mean all plug-ins in
// RemovePlugin.
std::mutex listMutex;
std::vector<PluginEntry> plugins;
HPLUGIN lastHandle = 0;

// Resolves links and relative parts so that one library under two names compares equal in
// AddPlugin. When realpath fails, the path is kept as given.
std::string CanonicalPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string result(resolved);
    std::free(resolved);
    return result;
}
} // namespace

Plugin::Plugin(const std::string& path) : m_path(CanonicalPath(path)) {
    struct stat status {};
    if (::stat(m_path.c_str(), &status) != 0)
        throw BassError{BASS_ERROR_FILEOPEN};
    // RTLD_NOW resolves every symbol here, so a library with unresolvable symbols fails now with
    // BASS_ERROR_FILEFORM.
    m_library = ::dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
        throw BassError{BASS_ERROR_FILEFORM};
    const auto describe = reinterpret_cast<BassPluginDescribeFunction>(::dlsym(m_library, BASS_PLUGIN_ENTRY));
    m_description = describe ? describe() : nullptr;
    const int refusal = !m_description                                         ? BASS_ERROR_FILEFORM
                        : m_description->abiVersion != BASS_PLUGIN_ABI_VERSION ? BASS_ERROR_VERSION
                                                                               : BASS_OK;
    // A throwing constructor runs no destructor, so the library is closed here by hand.
    if (refusal != BASS_OK) {
        ::dlclose(m_library);
        throw BassError{refusal};
    }
}

Plugin::~Plugin() {
    ::dlclose(m_library);
}

bool Plugin::HandlesExtension(std::string_view extension) const {
    std::string_view list = m_description->extensions ? m_description->extensions : "";
    // Walks the semicolon-separated list comparing without case. For "wav;flac" and "FLAC", "wav"
    // fails, four characters are dropped and "flac" matches. An empty extension or list gives
    // false.
    while (!extension.empty() && !list.empty()) {
        // find gives npos on the last item, so end covers the rest and the prefix removal below
        // empties the list.
        const std::size_t end = std::min(list.find(';'), list.size());
        const std::string_view item = list.substr(0, end);
        if (std::equal(item.begin(), item.end(), extension.begin(), extension.end(),
                       [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); }))
            return true;
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return false;
}

std::unique_ptr<Decoder> OpenPluginDecoder(std::shared_ptr<const Plugin> plugin, SourceCursor& cursor) {
    const BassPluginDescription& calls = plugin->Description();
    const BassPluginIo io = cursor.PluginIo();
    // The probe moves the cursor, so it is rewound for open to read from the start. A failed
    // rewind refuses the file too.
    if (!calls.probe(&io) || cursor.Seek(0, SEEK_SET) != 0)
        return nullptr;
    BassPluginFormat format{};
    void* decoder = calls.open(&io, &format);
    if (!decoder)
        return nullptr;
    // Wrapped first so that returning nullptr for a format with no rate or channels still closes
    // the plug-in's decoder through the destructor.
    auto result = std::make_unique<PluginDecoder>(std::move(plugin), decoder, format);
    if (format.rate <= 0 || format.channels <= 0)
        return nullptr;
    return result;
}

HPLUGIN AddPlugin(const std::string& path) {
    // Loaded outside the lock. A duplicate is unloaded again when the throw leaves this function.
    auto plugin = std::make_shared<const Plugin>(path);
    const std::lock_guard lock(listMutex);
    if (std::any_of(plugins.begin(), plugins.end(),
                    [&](const PluginEntry& entry) { return entry.plugin->Path() == plugin->Path(); }))
        throw BassError{BASS_ERROR_ALREADY};
    plugins.push_back({++lastHandle, std::move(plugin)});
    return lastHandle;
}

void RemovePlugin(HPLUGIN handle) {
    std::vector<PluginEntry> removed; // unloaded after the lock is released
    const std::lock_guard lock(listMutex);
    if (handle == 0) {
        removed.swap(plugins);
        return;
    }
    const auto found =
        std::find_if(plugins.begin(), plugins.end(), [&](const PluginEntry& entry) { return entry.handle == handle; });
    if (found == plugins.end())
        throw BassError{BASS_ERROR_HANDLE};
    removed.push_back(std::move(*found));
    plugins.erase(found);
}

// Copies the shared pointers so that callers use the plug-ins without the lock. Each library stays
// loaded while a copy lives.
std::vector<std::shared_ptr<const Plugin>> LoadedPlugins() {
    const std::lock_guard lock(listMutex);
    std::vector<std::shared_ptr<const Plugin>> result;
    for (const PluginEntry& entry : plugins)
        result.push_back(entry.plugin);
    return result;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Makes genuine MP3 files as music libraries hold them from clean songs (frames only, no tags):
// tails after the last frame, tags of every kind at the start, in the middle and at the end in
// several orders, junk and padding between frames, songs joined, MP3 wrapped in RIFF/WAVE, and
// files cut short. Writes them to OUT_DIR with a list, manifest.txt, of one line per file: its
// name, a tab, and the songs it holds whole joined by '+', or "cut" for a file cut short.
//
// Usage: make-messy-mp3 OUT_DIR SONG.mp3...   (at least two songs)
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes Text(const std::string& text) {
    return {text.begin(), text.end()};
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Repeated(std::uint8_t byte, std::size_t count) {
    return Bytes(count, byte);
}

Bytes Random(std::size_t count, std::mt19937& random) {
    Bytes bytes(count);
    for (std::uint8_t& byte : bytes)
        byte = std::uint8_t(random());
    return bytes;
}

Bytes Part(const Bytes& bytes, std::size_t from, std::size_t to) {
    return {bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(to)};
}

Bytes LittleEndian(std::uint32_t value, int size) {
    Bytes bytes;
    for (int i = 0; i < size; ++i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
    return bytes;
}

Bytes SyncSafe(std::uint32_t value) {
    return {std::uint8_t(value >> 21 & 0x7F), std::uint8_t(value >> 14 & 0x7F), std::uint8_t(value >> 7 & 0x7F),
            std::uint8_t(value & 0x7F)};
}

// An ID3v2 tag with a title and an artist frame and some padding; version 4 with a footer when asked.
Bytes Id3v2(int version, bool footer, std::size_t padding = 100) {
    const auto frame = [version](const char* id, const std::string& text) {
        const Bytes body = Bytes{3} + Text(text); // UTF-8
        const Bytes size =
            version == 4 ? SyncSafe(std::uint32_t(body.size())) : Bytes{0, 0, 0, std::uint8_t(body.size())};
        return Text(id) + size + Bytes{0, 0} + body;
    };
    const Bytes frames = frame("TIT2", "Título de prueba") + frame("TPE1", "Intérprete");
    const Bytes body = frames + Repeated(0, footer ? 0 : padding);
    const Bytes header = Text("ID3") + Bytes{std::uint8_t(version), 0, std::uint8_t(footer ? 0x10 : 0)} +
                         SyncSafe(std::uint32_t(body.size()));
    Bytes tag = header + body;
    if (footer)
        tag = tag + Text("3DI") + Part(header, 3, header.size());
    return tag;
}

Bytes Id3v1(const std::string& title) {
    Bytes tag = Text("TAG") + Text(title);
    tag.resize(125, 0);
    return tag + Bytes{0, 5, 12}; // track 5, genre 12
}

// An APE tag: version 2000 with a header, or 1000 (footer only).
Bytes Ape(bool v2) {
    const Bytes value = Text("Título");
    const Bytes items =
        LittleEndian(std::uint32_t(value.size()), 4) + LittleEndian(0, 4) + Text("Title") + Bytes{0} + value;
    const auto part = [&](bool header) {
        const std::uint32_t flags = (v2 ? 0x80000000u : 0) | (header ? 0x20000000u : 0);
        return Text("APETAGEX") + LittleEndian(v2 ? 2000 : 1000, 4) +
               LittleEndian(std::uint32_t(items.size() + 32), 4) + LittleEndian(1, 4) + LittleEndian(flags, 4) +
               Repeated(0, 8);
    };
    return (v2 ? part(true) : Bytes{}) + items + part(false);
}

Bytes Lyrics3(bool v2) {
    if (!v2)
        return Text("LYRICSBEGIN") + Text("[00:01]La la la\r\n[00:02]Lo lo lo\r\n") + Text("LYRICSEND");
    const Bytes fields = Text("IND00002") + Text("10") + Text("LYR00016") + Text("[00:01]La la la");
    const Bytes body = Text("LYRICSBEGIN") + fields;
    char size[7];
    std::snprintf(size, sizeof size, "%06zu", body.size());
    return body + Text(size) + Text("LYRICS200");
}

// MP3 in a RIFF/WAVE file (format 0x55), with a fact chunk and a list chunk after the data.
Bytes Riff(const Bytes& song) {
    const Bytes format = LittleEndian(0x55, 2) + LittleEndian(2, 2) + LittleEndian(44100, 4) + LittleEndian(16000, 4) +
                         LittleEndian(1, 2) + LittleEndian(0, 2) + LittleEndian(12, 2) + LittleEndian(1, 2) +
                         LittleEndian(2, 4) + LittleEndian(417, 2) + LittleEndian(1, 2) + LittleEndian(1393, 2);
    const Bytes list = Text("INFO") + Text("INAM") + LittleEndian(6, 4) + Text("Title") + Bytes{0};
    Bytes data = song;
    if (data.size() % 2)
        data.push_back(0);
    const Bytes chunks = Text("WAVE") + Text("fmt ") + LittleEndian(std::uint32_t(format.size()), 4) + format +
                         Text("fact") + LittleEndian(4, 4) + LittleEndian(123456, 4) + Text("data") +
                         LittleEndian(std::uint32_t(song.size()), 4) + data + Text("LIST") +
                         LittleEndian(std::uint32_t(list.size()), 4) + list;
    return Text("RIFF") + LittleEndian(std::uint32_t(chunks.size()), 4) + chunks;
}

// The length of the layer III frame whose header is at p, or nothing for free format and what is no header.
std::optional<std::size_t> FrameLength(const std::uint8_t* p) {
    static constexpr unsigned Mpeg1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr unsigned Mpeg2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr unsigned Rates[] = {44100, 48000, 32000};
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0 || ((p[1] >> 1) & 3) != 1)
        return std::nullopt;
    const unsigned version = (p[1] >> 3) & 3;
    const unsigned bitRate = p[2] >> 4;
    const unsigned rate = (p[2] >> 2) & 3;
    if (version == 1 || bitRate == 0 || bitRate == 15 || rate == 3)
        return std::nullopt;
    const unsigned sampleRate = Rates[rate] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const unsigned kbits = version == 3 ? Mpeg1[bitRate] : Mpeg2[bitRate];
    return (version == 3 ? 144 : 72) * kbits * 1000 / sampleRate + ((p[2] >> 1) & 1);
}

// A frame boundary near the middle of a song: where a chain of frame headers from the start
// passes it (the middle itself for free format, whose frames the chain cannot follow).
std::optional<std::size_t> MiddleBoundary(const Bytes& song) {
    std::size_t at = 0;
    while (at + 4 <= song.size()) {
        const std::optional<std::size_t> length = FrameLength(song.data() + at);
        if (!length)
            return std::nullopt;
        if (at >= song.size() / 2)
            return at;
        at += *length;
    }
    return std::nullopt;
}

struct Writer {
    std::string folder;
    std::ofstream manifest;
    int count = 0;

    void Write(const std::string& name, const Bytes& bytes, const std::string& holds) {
        std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        manifest << name << '\t' << holds << '\n';
        ++count;
    }
};

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.rfind('.'));
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make-messy-mp3 OUT_DIR SONG.mp3 SONG.mp3...\n");
        return 2;
    }
    Writer out{argv[1], std::ofstream(std::string(argv[1]) + "/manifest.txt"), 0};
    std::mt19937 random(17);
    const int songs = argc - 2;
    for (int i = 0; i < songs; ++i) {
        const std::string path = argv[2 + i];
        const std::string nextPath = argv[2 + (i + 1) % songs];
        const Bytes s = ReadFile(path);
        const Bytes next = ReadFile(nextPath);
        const std::string name = BaseName(path);
        const std::string both = name + "+" + BaseName(nextPath);
        const auto write = [&](const char* kind, const Bytes& bytes, const std::string& holds) {
            out.Write(name + "-" + kind + ".mp3", bytes, holds);
        };
        // Tails.
        write("tail-zero", s + Bytes{0}, name);
        write("tail-crlf", s + Text("\r\n"), name);
        write("tail-zeros", s + Repeated(0, 4096), name);
        write("tail-random", s + Random(777, random), name);
        // Tags at the start, at the end and in several orders.
        write("id3v23", Id3v2(3, false) + s, name);
        write("id3v24-footer", Id3v2(4, true) + s, name);
        write("id3v24-footer-at-end", s + Id3v2(4, true), name);
        write("id3v23-at-end", s + Id3v2(3, false), name);
        write("id3v1", s + Id3v1("Uno"), name);
        write("id3v1-twice", s + Id3v1("Uno") + Id3v1("Dos"), name);
        write("apev2-id3v1", s + Ape(true) + Id3v1("Uno"), name);
        write("apev1", s + Ape(false), name);
        write("id3v1-apev2", s + Id3v1("Uno") + Ape(true), name);
        write("lyrics3v1-id3v1", s + Lyrics3(false) + Id3v1("Uno"), name);
        write("lyrics3v2-apev2-id3v1", s + Lyrics3(true) + Ape(true) + Id3v1("Uno"), name);
        write("apev2-lyrics3v2-id3v1", s + Ape(true) + Lyrics3(true) + Id3v1("Uno"), name);
        write("everything",
              Id3v2(3, false) + Repeated(0, 2000) + s + Ape(true) + Lyrics3(true) + Id3v1("Uno") + Text("\r\n"), name);
        write("junk-start", Random(600, random) + s, name);
        write("riff", Riff(s), name);
        // Between frames.
        if (const std::optional<std::size_t> middle = MiddleBoundary(s)) {
            const Bytes first = Part(s, 0, *middle);
            const Bytes second = Part(s, *middle, s.size());
            write("id3v2-middle", first + Id3v2(3, false) + second, name);
            write("junk-middle", first + Random(137, random) + second, name);
            write("crlf-middle", first + Text("\r\n") + second, name);
            write("zeros-middle", first + Repeated(0, 500) + second, name);
            write("id3v1-middle", first + Id3v1("Uno") + second, name);
        }
        // Songs joined, tagged and not.
        write("joined-tagged", Id3v2(3, false) + s + Id3v1("Uno") + Id3v2(4, false) + next + Id3v1("Dos"), both);
        write("joined", s + next, both);
        // Cut short.
        write("cut-third", Part(s, 0, s.size() / 3 + 17), "cut");
        write("cut-tagged", Id3v2(3, false) + Part(s, 0, s.size() / 2 + 5), "cut");
        write("cut-tiny", Part(s, 0, 300), "cut");
    }
    std::printf("%d files\n", out.count);
    return 0;
}

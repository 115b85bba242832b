// Small helpers of vxfr's unit tests: a scratch folder, files in it, and a stream that keeps
// what a terminal host printed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vxfr::test {

class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/vxfr-test-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& contents) const {
        std::ofstream(File(name), std::ios::binary) << contents;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Every entry of the folder, sorted.
    std::string Listing() const {
        std::string names;
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            entries.push_back(entry.path().filename().string());
        std::sort(entries.begin(), entries.end());
        for (const std::string& e : entries) names += e + " ";
        return names;
    }

private:
    std::string path_;
};

// A FILE* whose contents can be read back.
class CapturedStream {
public:
    CapturedStream() : stream_(::open_memstream(&buffer_, &size_)) {}
    ~CapturedStream() {
        std::fclose(stream_);
        std::free(buffer_);
    }
    FILE* get() const { return stream_; }
    std::string Text() {
        std::fflush(stream_);
        return std::string(buffer_, size_);
    }

private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    FILE* stream_;
};

}  // namespace vxfr::test

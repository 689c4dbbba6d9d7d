// The Session helper and temporary files for behaviour tests.
#include "session.hpp"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/startup.hpp"

namespace morvant::testing {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/morvant-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(std::string_view name, std::string_view content) const {
    const std::string full = path_ + "/" + std::string(name);
    std::ofstream out(full, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return full;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string counting_bytes(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i & 0xFF);
    return bytes;
}

Session::Session(std::string_view content) : Session("data.bin", content, true) {}

Session::Session(std::string_view name, std::string_view content, bool create,
                 const FileCalls* calls)
    : path_(dir_.path() + "/" + std::string(name)),
      console_(backend_),
      editor_(calls != nullptr ? Editor(console_, *calls) : Editor(console_)) {
    if (create) dir_.write(name, content);
}

int Session::run(std::string_view script) {
    backend_.add(script);
    if (!started_) {
        started_ = true;
        return run_editor(editor_, path_.c_str());
    }
    return resume_editor(editor_);
}

namespace {

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

std::string Session::status_address() const { return trimmed(codes(9, 21, 10)); }
std::string Session::status_value() const { return trimmed(codes(9, 22, 10)); }

}  // namespace morvant::testing

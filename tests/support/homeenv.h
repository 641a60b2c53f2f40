// For tests of where the user's files go: environment variables set or unset, the current folder
// changed, and the password database's answer replaced, each for the lifetime of an object.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/sys/userdirs.h"

// Sets (a value) or unsets (nullopt) variables; puts back what they were.
class ScopedEnv {
  public:
    ScopedEnv() = default;
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            apply(it->first, it->second);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    void set(const char* name, std::optional<std::string> value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
    }

  private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Works in another folder; goes back to the one it left.
class ScopedChdir {
  public:
    explicit ScopedChdir(const std::filesystem::path& to) : from_(std::filesystem::current_path()) {
        std::filesystem::current_path(to);
    }
    ~ScopedChdir() { std::filesystem::current_path(from_); }
    ScopedChdir(const ScopedChdir&) = delete;
    ScopedChdir& operator=(const ScopedChdir&) = delete;

  private:
    std::filesystem::path from_;
};

// The password database answers `home` (empty: the user has none) instead of the system's.
class ScopedPasswordHome {
  public:
    explicit ScopedPasswordHome(std::string home) {
        answer() = std::move(home);
        sysSetPasswordHomeLookup([] { return answer(); });
    }
    ~ScopedPasswordHome() { sysSetPasswordHomeLookup(nullptr); }
    ScopedPasswordHome(const ScopedPasswordHome&) = delete;
    ScopedPasswordHome& operator=(const ScopedPasswordHome&) = delete;

  private:
    static std::string& answer() {
        static std::string home;
        return home;
    }
};

// The names in a folder (none for a folder that is not there).
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    return names;
}

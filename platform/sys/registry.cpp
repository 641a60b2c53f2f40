#include "platform/sys/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

struct Value {
    std::string name;
    uint32_t type;
    std::vector<uint8_t> bytes; // strings without their terminating zero
};

struct Key {
    std::string path;
    std::vector<Value> values;
};

struct OpenKey {
    std::string path;
    bool open;
};

std::vector<OpenKey> gOpenKeys;
std::string gFilePath;

bool sameName(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

std::string configDirectory() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] != 0) return std::string(xdg) + "/vuz";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.config/vuz";
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseValue(const std::string& line, Value& v) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    v.name = line.substr(0, eq);
    const std::string rest = line.substr(eq + 1);
    if (rest.rfind("sz:", 0) == 0) {
        v.type = REG_SZ;
        v.bytes.assign(rest.begin() + 3, rest.end());
        return true;
    }
    if (rest.rfind("dword:", 0) == 0) {
        char* end = nullptr;
        errno = 0;
        const unsigned long long n = std::strtoull(rest.c_str() + 6, &end, 0);
        if (errno != 0 || end == rest.c_str() + 6 || *end != 0 || n > 0xFFFFFFFFull) return false;
        v.type = REG_DWORD;
        v.bytes = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        return true;
    }
    unsigned type = 0;
    int used = 0;
    if (std::sscanf(rest.c_str(), "hex(%u):%n", &type, &used) == 1 && used > 0) {
        v.type = type;
        v.bytes.clear();
        for (size_t i = size_t(used); i < rest.size();) {
            if (rest[i] == ' ') {
                ++i;
                continue;
            }
            if (i + 1 >= rest.size() || hexDigit(rest[i]) < 0 || hexDigit(rest[i + 1]) < 0) return false;
            v.bytes.push_back(uint8_t(hexDigit(rest[i]) * 16 + hexDigit(rest[i + 1])));
            i += 2;
        }
        return true;
    }
    return false;
}

std::vector<Key> loadFile() {
    std::vector<Key> keys;
    std::ifstream in(sysRegistryPath());
    std::string line;
    Key* current = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            keys.push_back({line.substr(1, line.size() - 2), {}});
            current = &keys.back();
            continue;
        }
        Value v;
        if (current != nullptr && parseValue(line, v)) current->values.push_back(std::move(v));
    }
    return keys;
}

bool saveFile(const std::vector<Key>& keys) {
    const std::string dir = configDirectory();
    // Creates the config directory and its parent when needed.
    const size_t slash = dir.rfind('/');
    if (slash != std::string::npos && slash > 0) ::mkdir(dir.substr(0, slash).c_str(), 0755);
    ::mkdir(dir.c_str(), 0755);
    std::ofstream out(sysRegistryPath(), std::ios::trunc);
    if (!out) return false;
    for (const Key& k : keys) {
        out << '[' << k.path << "]\n";
        for (const Value& v : k.values) {
            out << v.name << '=';
            if (v.type == REG_SZ) {
                out << "sz:" << std::string(v.bytes.begin(), v.bytes.end());
            } else if (v.type == REG_DWORD && v.bytes.size() == 4) {
                char text[16];
                std::snprintf(
                    text, sizeof text, "0x%08X",
                    unsigned(v.bytes[0] | v.bytes[1] << 8 | v.bytes[2] << 16 | uint32_t(v.bytes[3]) << 24));
                out << "dword:" << text;
            } else {
                out << "hex(" << v.type << "):";
                for (size_t i = 0; i < v.bytes.size(); ++i) {
                    char text[4];
                    std::snprintf(text, sizeof text, i == 0 ? "%02x" : " %02x", v.bytes[i]);
                    out << text;
                }
            }
            out << '\n';
        }
    }
    return bool(out);
}

const OpenKey* findOpen(SysRegKey key) {
    if (key == 0 || key > gOpenKeys.size() || !gOpenKeys[key - 1].open) return nullptr;
    return &gOpenKeys[key - 1];
}

} // namespace

const char* sysRegistryPath() {
    gFilePath = configDirectory() + "/registry.txt";
    return gFilePath.c_str();
}

int32_t sysRegCreateKey(const char* keyPath, SysRegKey& out) {
    out = 0;
    if (keyPath == nullptr || std::strchr(keyPath, '\n') != nullptr || std::strchr(keyPath, ']') != nullptr)
        return ERROR_INVALID_PARAMETER;
    for (size_t i = 0; i < gOpenKeys.size(); ++i) {
        if (!gOpenKeys[i].open) {
            gOpenKeys[i] = {keyPath, true};
            out = SysRegKey(i + 1);
            return ERROR_SUCCESS;
        }
    }
    gOpenKeys.push_back({keyPath, true});
    out = SysRegKey(gOpenKeys.size());
    return ERROR_SUCCESS;
}

int32_t sysRegCloseKey(SysRegKey key) {
    if (findOpen(key) == nullptr) return ERROR_INVALID_PARAMETER;
    gOpenKeys[key - 1].open = false;
    return ERROR_SUCCESS;
}

int32_t sysRegQueryValue(SysRegKey key, const char* name, uint32_t& type, uint8_t* data, uint32_t& size) {
    const OpenKey* open = findOpen(key);
    if (open == nullptr || name == nullptr) return ERROR_INVALID_PARAMETER;
    for (const Key& k : loadFile()) {
        if (!sameName(k.path, open->path.c_str())) continue;
        for (const Value& v : k.values) {
            if (!sameName(v.name, name)) continue;
            const uint32_t needed = uint32_t(v.bytes.size()) + (v.type == REG_SZ ? 1u : 0u);
            type = v.type;
            if (data != nullptr && size < needed) {
                size = needed;
                return ERROR_MORE_DATA;
            }
            if (data != nullptr) {
                if (!v.bytes.empty()) std::memcpy(data, v.bytes.data(), v.bytes.size());
                if (v.type == REG_SZ) data[v.bytes.size()] = 0;
            }
            size = needed;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

int32_t sysRegSetValue(SysRegKey key, const char* name, uint32_t type, const uint8_t* data, uint32_t size) {
    const OpenKey* open = findOpen(key);
    if (open == nullptr || name == nullptr || name[0] == 0 || std::strchr(name, '=') != nullptr ||
        std::strchr(name, '\n') != nullptr || (data == nullptr && size != 0))
        return ERROR_INVALID_PARAMETER;
    Value v{name, type, {}};
    if (type == REG_SZ) {
        uint32_t n = 0;
        while (n < size && data[n] != 0)
            ++n;
        v.bytes.assign(data, data + n);
        for (uint8_t b : v.bytes) {
            if (b == '\n' || b == '\r') return ERROR_INVALID_PARAMETER;
        }
    } else if (size != 0) {
        v.bytes.assign(data, data + size);
    }
    std::vector<Key> keys = loadFile();
    Key* target = nullptr;
    for (Key& k : keys) {
        if (sameName(k.path, open->path.c_str())) target = &k;
    }
    if (target == nullptr) {
        keys.push_back({open->path, {}});
        target = &keys.back();
    }
    bool replaced = false;
    for (Value& old : target->values) {
        if (sameName(old.name, name)) {
            old = v;
            replaced = true;
        }
    }
    if (!replaced) target->values.push_back(std::move(v));
    return saveFile(keys) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

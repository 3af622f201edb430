// json_writer.cpp - JSON text for --json.
#include "tools/rivudazu-ctl/json_writer.h"

#include <cstdio>

std::string JsonString(const std::string &text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c > 0x7E) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

JsonObject &JsonObject::Add(const char *key, const std::string &rawJson)
{
    if (!body_.empty()) body_ += ",";
    body_ += JsonString(key) + ":" + rawJson;
    return *this;
}

JsonObject &JsonObject::AddString(const char *key, const std::string &text) { return Add(key, JsonString(text)); }
JsonObject &JsonObject::AddNumber(const char *key, long long number) { return Add(key, std::to_string(number)); }
JsonObject &JsonObject::AddBool(const char *key, bool value) { return Add(key, value ? "true" : "false"); }
JsonObject &JsonObject::AddNull(const char *key) { return Add(key, "null"); }

JsonObject &JsonObject::AddResultCode(const char *key, unsigned long code)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", code & 0xFFFFFFFFul);
    AddNumber(key, static_cast<long long>(code));
    return AddString((std::string(key) + "Hex").c_str(), hex);
}

JsonArray &JsonArray::Add(const std::string &rawJson)
{
    if (!body_.empty()) body_ += ",";
    body_ += rawJson;
    return *this;
}

// JSON as the server writes it, in messages and in the lists it compares with those it sent.
#ifndef DEADSYM_LSP_JSON_TEXT_H_
#define DEADSYM_LSP_JSON_TEXT_H_

#include <nlohmann/json.hpp>
#include <string>

namespace deadsym {

// Text from files and clients may hold any bytes: invalid UTF-8 goes out as U+FFFD rather
// than stopping the message.
inline std::string jsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace deadsym

#endif  // DEADSYM_LSP_JSON_TEXT_H_

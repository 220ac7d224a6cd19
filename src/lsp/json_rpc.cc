/*
 * Classifies and frames JSON-RPC 2.0 messages. A body is screened by nestsTooDeep on its raw
 * bytes, then parsed without exceptions; kindOf sorts the value, idOf and paramsOf pull out what
 * an answer needs, and the builders write replies through jsonText.
 */
#include "lsp/json_rpc.h"

#include <utility>

#include "lsp/json_text.h"

namespace deadsym {

using Json = nlohmann::json;

bool nestsTooDeep(std::string_view body) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : body) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Returns as soon as depth passes the limit: 129 nested '[' give true before any closing
      // bracket is read.
      if (++depth > kDeepestNesting) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

Json parseMessage(const std::string& body) {
  // With no callback and exceptions off, text that is no JSON yields a discarded value instead of
  // throwing.
  return Json::parse(body, nullptr, false);
}

MessageKind kindOf(const Json& message) {
  if (message.is_discarded()) return MessageKind::kNotJson;
  if (!message.is_object()) return MessageKind::kInvalid;
  const bool hasId = message.contains("id");
  const bool hasMethod = message.contains("method") && message["method"].is_string();
  if (hasMethod && !hasId) return MessageKind::kNotification;
  // A method with an id that is neither a string nor an integer, such as null, is no request; it
  // becomes kInvalid unless it carries result or error.
  if (hasMethod && !idOf(message).is_null()) return MessageKind::kRequest;
  // A response from the client (to nothing the server asked) is passed over.
  if (hasId && (message.contains("result") || message.contains("error")))
    return MessageKind::kReply;
  return MessageKind::kInvalid;
}

Json idOf(const Json& message) {
  if (!message.is_object() || !message.contains("id")) return nullptr;
  const Json& id = message["id"];
  return id.is_string() || id.is_number_integer() ? id : Json();
}

Json paramsOf(const Json& message) {
  return message.contains("params") ? message["params"] : Json::object();
}

std::string resultMessage(const Json& id, Json result) {
  return jsonText({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

std::string errorMessage(const Json& id, int code, const std::string& text) {
  return jsonText({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}});
}

std::string notificationMessage(const std::string& method, Json params) {
  return jsonText({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

}  // namespace deadsym

// JSON-RPC 2.0 as the server speaks it: what a message from the client is, the errors it
// numbers, and the messages written back. Nothing here knows the protocol's methods.
#ifndef DEADSYM_LSP_JSON_RPC_H_
#define DEADSYM_LSP_JSON_RPC_H_

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace deadsym {

// The errors JSON-RPC numbers, and the protocol's own for a request before initialize.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kServerNotInitialized = -32002;

// What a message from the client is.
enum class MessageKind {
  kNotJson,       // answered with kParseError
  kInvalid,       // no request or notification: answered with kInvalidRequest
  kReply,         // a response, to nothing the server asks: passed over
  kRequest,       // an id, a method and params: answered with a result or an error
  kNotification,  // a method and params: never answered
};

// The deepest nesting of arrays and objects a message may have: serde_json's limit. The
// library parses without recursion, but copies and frees a value by recursion, and a message
// nesting 40,000 arrays (80 KB) would overflow a Windows thread's stack. No message of the
// protocol nests a tenth as deep.
inline constexpr int kDeepestNesting = 128;

// Whether `body` opens more than kDeepestNesting arrays and objects inside one another (strings
// read as JSON reads them). Such a message is answered with kParseError, unparsed.
bool nestsTooDeep(std::string_view body);

// One message's bytes, parsed; discarded (is_discarded()) where they are no JSON.
nlohmann::json parseMessage(const std::string& body);

MessageKind kindOf(const nlohmann::json& message);

// The id an answer to `message` names: its own where that is a string or an integer, else null.
nlohmann::json idOf(const nlohmann::json& message);

// The params of a request or notification: an empty object where it has none.
nlohmann::json paramsOf(const nlohmann::json& message);

// The messages the server writes, as text.
std::string resultMessage(const nlohmann::json& id, nlohmann::json result);
std::string errorMessage(const nlohmann::json& id, int code, const std::string& text);
std::string notificationMessage(const std::string& method, nlohmann::json params);

}  // namespace deadsym

#endif  // DEADSYM_LSP_JSON_RPC_H_

#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ua {

// Status codes the client tells apart; every other code is reported by its number.
namespace status {
constexpr std::uint32_t Good = 0x00000000;
constexpr std::uint32_t BadTimeout = 0x800A0000;
constexpr std::uint32_t BadCommunicationError = 0x80050000;
constexpr std::uint32_t BadNoSubscription = 0x80790000;
constexpr std::uint32_t BadTooManyPublishRequests = 0x80780000;
constexpr std::uint32_t BadNodeIdUnknown = 0x80340000;
constexpr std::uint32_t BadTypeMismatch = 0x80740000;
constexpr std::uint32_t BadDecodingError = 0x80070000;
constexpr std::uint32_t BadUnknownResponse = 0x80090000;
constexpr std::uint32_t BadServerNotConnected = 0x800D0000;
constexpr std::uint32_t BadIdentityTokenRejected = 0x80210000;
constexpr std::uint32_t BadTcpMessageTypeInvalid = 0x807E0000;
constexpr std::uint32_t BadTcpEndpointUrlInvalid = 0x80830000;
constexpr std::uint32_t BadSecureChannelClosed = 0x80860000;
constexpr std::uint32_t BadInvalidArgument = 0x80AB0000;
constexpr std::uint32_t BadConnectionRejected = 0x80AC0000;
constexpr std::uint32_t BadConnectionClosed = 0x80AE0000;
constexpr std::uint32_t BadRequestTooLarge = 0x80B80000;
constexpr std::uint32_t BadResponseTooLarge = 0x80B90000;
} // namespace status

inline bool isGood(std::uint32_t code) { return (code & 0xC0000000) == 0; }
inline bool isBad(std::uint32_t code) { return (code & 0x80000000) != 0; }

// "BadNodeIdUnknown (0x80340000)" for the codes the client knows, "0x80AB0000" otherwise.
std::string statusText(std::uint32_t code);

// A failure of the tag client: a connection, a time-out, a refused request, a message that
// cannot be decoded. what() says which, with the status code when there is one.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string &message, std::uint32_t statusCode = status::BadCommunicationError)
        : std::runtime_error(message), statusCode_(statusCode) {}
    std::uint32_t statusCode() const { return statusCode_; }

private:
    std::uint32_t statusCode_;
};

} // namespace ua

// THttpClient: GET requests over WinHTTP for the update check, the updater's
// download and the advert text. One request at a time per client; Abort may
// be called from any thread.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <functional>
#include <string>

#include "common/Handles.h"
#include "toolkit/core/Object.h"

enum class THttpErrorKind {
    BadUrl,     // not an http or https address
    Network,    // no connection, a dropped one, a refused certificate
    Status,     // the server answered with a status other than 2xx
    Timeout,    // the connect or read time-out passed
    TimeLimit,  // the whole request took longer than TimeLimit
    SizeLimit,  // the body is larger than MaxSize
    Aborted,    // Abort was called
};

class EHttpError : public Exception {
public:
    EHttpError(THttpErrorKind kind, std::wstring message, DWORD errorCode = 0, int statusCode = 0)
        : Exception(std::move(message)), kind_(kind), errorCode_(errorCode), statusCode_(statusCode) {}
    THttpErrorKind Kind() const { return kind_; }
    // The WinHTTP or system error, 0 when there was none.
    DWORD ErrorCode() const { return errorCode_; }
    // The HTTP status of the answer, 0 when there was none.
    int StatusCode() const { return statusCode_; }

private:
    THttpErrorKind kind_;
    DWORD errorCode_;
    int statusCode_;
};

struct TWinHttpHandleTraits {
    using Type = HINTERNET;
    static HINTERNET Invalid() { return nullptr; }
    static void Close(HINTERNET h) { WinHttpCloseHandle(h); }
};
using UniqueInternet = UniqueHandleT<TWinHttpHandleTraits>;

// Receives the body as it arrives, piece by piece. Whatever it throws ends
// the request and reaches the caller of Get.
using THttpSink = std::function<void(const uint8_t* data, size_t size)>;

// Requests carry User-Agent, Accept and Accept-Language and nothing that
// identifies the user: cookies are never stored or sent, and there is no
// Authorization header. Redirects are followed except from https to http.
// Certificates and host names are always checked.
class THttpClient : public TObject {
public:
    THttpClient();
    ~THttpClient() override;
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    const std::wstring& UserAgent() const { return userAgent_; }
    void SetUserAgent(std::wstring value);
    const std::wstring& Accept() const { return accept_; }
    void SetAccept(std::wstring value) { accept_ = std::move(value); }
    const std::wstring& AcceptLanguage() const { return acceptLanguage_; }
    void SetAcceptLanguage(std::wstring value) { acceptLanguage_ = std::move(value); }

    // Milliseconds; 0 waits without end. Connecting (with the name look-up
    // and the secure handshake) and each wait for data from the server.
    DWORD ConnectTimeout() const { return connectTimeout_; }
    void SetConnectTimeout(DWORD ms) { connectTimeout_ = ms; }
    DWORD ReadTimeout() const { return readTimeout_; }
    void SetReadTimeout(DWORD ms) { readTimeout_ = ms; }
    // The whole request, redirects included, in milliseconds; 0 is no limit.
    DWORD TimeLimit() const { return timeLimit_; }
    void SetTimeLimit(DWORD ms) { timeLimit_ = ms; }
    // Largest body accepted, in bytes; 0 is no limit. A body announced as
    // larger is refused before any of it is read.
    uint64_t MaxSize() const { return maxSize_; }
    void SetMaxSize(uint64_t bytes) { maxSize_ = bytes; }
    // Percent-encode the address (PercentEncodeUrl) before the request;
    // otherwise it goes out as it stands.
    bool EncodeUrl() const { return encodeUrl_; }
    void SetEncodeUrl(bool value) { encodeUrl_ = value; }

    // The status of the last answer, 0 before the first one.
    int StatusCode() const { return statusCode_; }

    // EHttpError when the request fails; see THttpErrorKind.
    void Get(const std::wstring& url, const THttpSink& sink);
    std::string GetBytes(const std::wstring& url);
    // The body decoded as UTF-8 (a byte-order mark is dropped).
    std::wstring GetText(const std::wstring& url);

    // Ends the running request at once, and refuses every later one: the
    // client of a thread that is told to stop stays stopped. Any thread.
    void Abort();
    bool Aborted() const;

private:
    HINTERNET Session();

    std::wstring userAgent_ = L"firewall";
    std::wstring accept_ = L"text/html, */*";
    std::wstring acceptLanguage_ = L"ru";
    DWORD connectTimeout_ = 10000;
    DWORD readTimeout_ = 60000;
    DWORD timeLimit_ = 0;
    uint64_t maxSize_ = 0;
    bool encodeUrl_ = false;
    int statusCode_ = 0;
    UniqueHandle aborted_;  // manual-reset, never reset
    UniqueInternet session_;
};

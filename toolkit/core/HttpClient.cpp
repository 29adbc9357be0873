#include "toolkit/core/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "toolkit/core/Boundary.h"
#include "toolkit/core/TextEncoding.h"
#include "toolkit/core/Url.h"

// The session runs asynchronously: every call returns at once and WinHTTP
// reports its completion to a callback on a thread of its own. The thread
// that called Get only waits on events, so an abort, a time-out or the total
// limit ends the wait the moment it happens, whatever the network is doing.
// Closing the request handle then cancels the call still under way.

namespace {

// What one request shares with WinHTTP's callback. WinHTTP may still write
// into the read buffer and call back after Get has given up, until it
// reports the request handle closed; so the state is owned by the table of
// live requests until then, not by Get's stack.
struct TCallState {
    UniqueHandle Done{CreateEventW(nullptr, FALSE, FALSE, nullptr)};  // auto-reset: one per completion
    std::atomic<DWORD> Error{0};
    std::atomic<DWORD> Bytes{0};
    std::atomic<bool> Downgraded{false};
    bool Secure = false;
    std::vector<uint8_t> Buffer = std::vector<uint8_t>(64 * 1024);
    std::wstring Headers;
};

// Live requests by their context value.
class TCallTable {
public:
    DWORD_PTR Add(std::shared_ptr<TCallState> state) {
        std::lock_guard<std::mutex> lock(mutex_);
        DWORD_PTR id = ++last_;
        calls_[id] = std::move(state);
        return id;
    }
    std::shared_ptr<TCallState> Find(DWORD_PTR id) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = calls_.find(id);
        return it == calls_.end() ? nullptr : it->second;
    }
    void Remove(DWORD_PTR id) {
        std::shared_ptr<TCallState> last;  // freed outside the lock
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = calls_.find(id);
        if (it == calls_.end()) return;
        last = std::move(it->second);
        calls_.erase(it);
    }

private:
    std::mutex mutex_;
    std::map<DWORD_PTR, std::shared_ptr<TCallState>> calls_;
    DWORD_PTR last_ = 0;
};

// Never destroyed: WinHTTP's threads may still report a cancelled request
// while the program's statics are torn down at exit.
TCallTable& Calls() {
    alignas(TCallTable) static unsigned char storage[sizeof(TCallTable)];
    static TCallTable* table = ::new (storage) TCallTable;
    return *table;
}

bool StartsWithNoCase(const wchar_t* text, const wchar_t* prefix) {
    return _wcsnicmp(text, prefix, wcslen(prefix)) == 0;
}

void CALLBACK StatusCallback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) noexcept {
    if (context == 0) return;  // the session and connection handles
    GuardedCall(nullptr, [&] {
        if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
            Calls().Remove(context);
            return;
        }
        std::shared_ptr<TCallState> state = Calls().Find(context);
        if (!state) return;
        switch (status) {
            case WINHTTP_CALLBACK_STATUS_REDIRECT:
                // Not a completion: noted, and looked at when the answer's
                // headers arrive.
                if (state->Secure && info && StartsWithNoCase(static_cast<const wchar_t*>(info), L"http:"))
                    state->Downgraded = true;
                return;
            case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
            case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: state->Bytes = 0; break;
            case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
                state->Bytes = info ? *static_cast<const DWORD*>(info) : 0;
                break;
            case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: state->Bytes = length; break;
            case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
                state->Error = info ? static_cast<const WINHTTP_ASYNC_RESULT*>(info)->dwError
                                    : static_cast<DWORD>(ERROR_WINHTTP_INTERNAL_ERROR);
                if (state->Error == 0) state->Error = ERROR_WINHTTP_INTERNAL_ERROR;
                break;
            default: return;
        }
        SetEvent(state->Done.get());
    });
}

std::wstring ErrorText(const wchar_t* what, DWORD code) {
    return std::wstring(what) + L" (error " + std::to_wstring(code) + L")";
}

[[noreturn]] void RaiseNetworkError(DWORD code) {
    // Wine reports a read that timed out with the socket's own code.
    if (code == ERROR_WINHTTP_TIMEOUT || code == WSAETIMEDOUT)
        throw EHttpError(THttpErrorKind::Timeout, L"HTTP request timed out", code);
    throw EHttpError(THttpErrorKind::Network, ErrorText(L"HTTP request failed", code), code);
}

// One request's handle, its shared state and the waits for its completions.
class TRequestRun {
public:
    TRequestRun(HINTERNET connection, const TUrlParts& url, HANDLE aborted, ULONGLONG deadline)
        : state_(std::make_shared<TCallState>()), aborted_(aborted), deadline_(deadline) {
        state_->Secure = url.Scheme == L"https";
        // The address is already as it should go out: WinHTTP escapes nothing.
        DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
        if (state_->Secure) flags |= WINHTTP_FLAG_SECURE;
        request_.reset(WinHttpOpenRequest(connection, L"GET", url.Path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                          WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
        if (!request_ || !state_->Done) RaiseNetworkError(GetLastError());
        DWORD_PTR id = Calls().Add(state_);
        if (!WinHttpSetOption(request_.get(), WINHTTP_OPTION_CONTEXT_VALUE, &id, sizeof id)) {
            DWORD error = GetLastError();
            Calls().Remove(id);
            RaiseNetworkError(error);
        }
        id_ = id;
    }
    ~TRequestRun() {
        // Cancels whatever is still under way; the callback's closing report
        // frees the shared state.
        if (request_ && !WinHttpCloseHandle(request_.release()) && id_) Calls().Remove(id_);
    }
    TRequestRun(const TRequestRun&) = delete;
    TRequestRun& operator=(const TRequestRun&) = delete;

    HINTERNET Handle() const { return request_.get(); }
    DWORD_PTR Id() const { return id_; }
    TCallState& State() { return *state_; }

    // Waits for the completion of the call just made, at most opTimeout ms
    // (0: no time-out) and not past the deadline. The bytes it reports.
    DWORD Await(DWORD opTimeout) {
        DWORD wait = opTimeout ? opTimeout : INFINITE;
        bool limitFirst = false;
        if (deadline_) {
            ULONGLONG now = GetTickCount64();
            ULONGLONG left = deadline_ > now ? deadline_ - now : 0;
            if (wait == INFINITE || left <= wait) {
                wait = static_cast<DWORD>(std::min<ULONGLONG>(left, INFINITE - 1));
                limitFirst = true;
            }
        }
        HANDLE handles[] = {state_->Done.get(), aborted_};
        DWORD result = WaitForMultipleObjects(2, handles, FALSE, wait);
        if (result == WAIT_OBJECT_0) {
            if (DWORD error = state_->Error.exchange(0)) RaiseNetworkError(error);
            return state_->Bytes;
        }
        if (result == WAIT_OBJECT_0 + 1) throw EHttpError(THttpErrorKind::Aborted, L"HTTP request aborted");
        if (result == WAIT_TIMEOUT && limitFirst)
            throw EHttpError(THttpErrorKind::TimeLimit, L"HTTP request took too long", ERROR_WINHTTP_TIMEOUT);
        if (result == WAIT_TIMEOUT)
            throw EHttpError(THttpErrorKind::Timeout, L"HTTP request timed out", ERROR_WINHTTP_TIMEOUT);
        RaiseNetworkError(GetLastError());
    }

    void CheckAborted() {
        if (WaitForSingleObject(aborted_, 0) == WAIT_OBJECT_0)
            throw EHttpError(THttpErrorKind::Aborted, L"HTTP request aborted");
    }

private:
    std::shared_ptr<TCallState> state_;
    UniqueInternet request_;
    DWORD_PTR id_ = 0;
    HANDLE aborted_;
    ULONGLONG deadline_;
};

void SetOptionDword(HINTERNET handle, DWORD option, DWORD value) {
    if (!WinHttpSetOption(handle, option, &value, sizeof value)) RaiseNetworkError(GetLastError());
}

int ClampTimeout(DWORD ms) { return static_cast<int>(std::min<DWORD>(ms, 0x7FFFFFFF)); }

DWORD AddTimeouts(DWORD a, DWORD b) {
    if (a == 0 || b == 0) return 0;  // either waits without end
    return static_cast<DWORD>(std::min<ULONGLONG>(ULONGLONG{a} + b, INFINITE - 1));
}

std::wstring QueryHeaderText(HINTERNET request, DWORD query) {
    wchar_t text[64];
    DWORD size = sizeof text;
    if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, text, &size, WINHTTP_NO_HEADER_INDEX))
        return {};
    return std::wstring(text, size / sizeof(wchar_t));
}

}  // namespace

THttpClient::THttpClient() : aborted_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (!aborted_) throw EOSError(GetLastError());
}

THttpClient::~THttpClient() = default;

void THttpClient::SetUserAgent(std::wstring value) {
    if (value == userAgent_) return;
    userAgent_ = std::move(value);
    session_.reset();  // the agent belongs to the session
}

void THttpClient::Abort() { SetEvent(aborted_.get()); }

bool THttpClient::Aborted() const { return WaitForSingleObject(aborted_.get(), 0) == WAIT_OBJECT_0; }

HINTERNET THttpClient::Session() {
    if (session_) return session_.get();
    UniqueInternet session(WinHttpOpen(userAgent_.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!session) RaiseNetworkError(GetLastError());
    DWORD notifications =
        WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES | WINHTTP_CALLBACK_FLAG_REDIRECT;
    if (WinHttpSetStatusCallback(session.get(), StatusCallback, notifications, 0) == WINHTTP_INVALID_STATUS_CALLBACK)
        RaiseNetworkError(GetLastError());
    session_ = std::move(session);
    return session_.get();
}

void THttpClient::Get(const std::wstring& url, const THttpSink& sink) {
    statusCode_ = 0;
    ULONGLONG deadline = timeLimit_ ? GetTickCount64() + timeLimit_ : 0;
    TUrlParts parts;
    if (!CrackUrl(encodeUrl_ ? PercentEncodeUrl(url) : url, parts))
        throw EHttpError(THttpErrorKind::BadUrl, L"Not an http or https address: " + url);
    if (Aborted()) throw EHttpError(THttpErrorKind::Aborted, L"HTTP request aborted");

    UniqueInternet connection(WinHttpConnect(Session(), parts.Host.c_str(), parts.Port, 0));
    if (!connection) RaiseNetworkError(GetLastError());
    TRequestRun run(connection.get(), parts, aborted_.get(), deadline);
    HINTERNET request = run.Handle();

    SetOptionDword(request, WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_COOKIES);
    SetOptionDword(request, WINHTTP_OPTION_REDIRECT_POLICY, WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP);
    if (!WinHttpSetTimeouts(request, ClampTimeout(connectTimeout_), ClampTimeout(connectTimeout_),
                            ClampTimeout(readTimeout_), ClampTimeout(readTimeout_)))
        RaiseNetworkError(GetLastError());
    // Not every WinHTTP knows this one; the wait below bounds it anyway.
    DWORD responseTimeout = readTimeout_;
    WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout, sizeof responseTimeout);

    TCallState& state = run.State();
    state.Headers = L"Accept: " + accept_ + L"\r\nAccept-Language: " + acceptLanguage_ + L"\r\n";
    if (!WinHttpSendRequest(request, state.Headers.c_str(), static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0, 0,
                            run.Id()))
        RaiseNetworkError(GetLastError());
    // Sending includes connecting and the secure handshake, which reads.
    run.Await(AddTimeouts(connectTimeout_, readTimeout_));

    if (!WinHttpReceiveResponse(request, nullptr)) RaiseNetworkError(GetLastError());
    run.Await(readTimeout_);
    if (state.Downgraded) throw EHttpError(THttpErrorKind::Network, L"HTTP request redirected from https to http");

    DWORD status = 0, size = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        RaiseNetworkError(GetLastError());
    statusCode_ = static_cast<int>(status);
    if (status < 200 || status > 299)
        throw EHttpError(THttpErrorKind::Status, L"HTTP status " + std::to_wstring(status), 0, statusCode_);

    std::wstring length = QueryHeaderText(request, WINHTTP_QUERY_CONTENT_LENGTH);
    if (maxSize_ && !length.empty() && wcstoull(length.c_str(), nullptr, 10) > maxSize_)
        throw EHttpError(THttpErrorKind::SizeLimit, L"HTTP answer of " + length + L" bytes is too large");

    uint64_t total = 0;
    for (;;) {
        // Ask what has arrived, then read no more than that: a read of more
        // may wait for the rest inside the call, out of reach of the abort.
        run.CheckAborted();
        if (!WinHttpQueryDataAvailable(request, nullptr)) RaiseNetworkError(GetLastError());
        DWORD available = run.Await(readTimeout_);
        if (available == 0) break;
        DWORD want = std::min<DWORD>(available, static_cast<DWORD>(state.Buffer.size()));
        if (!WinHttpReadData(request, state.Buffer.data(), want, nullptr)) RaiseNetworkError(GetLastError());
        DWORD read = run.Await(readTimeout_);
        if (read == 0) break;
        total += read;
        if (maxSize_ && total > maxSize_) throw EHttpError(THttpErrorKind::SizeLimit, L"HTTP answer is too large");
        sink(state.Buffer.data(), read);
    }
}

std::string THttpClient::GetBytes(const std::wstring& url) {
    std::string body;
    Get(url, [&](const uint8_t* data, size_t size) { body.append(reinterpret_cast<const char*>(data), size); });
    return body;
}

std::wstring THttpClient::GetText(const std::wstring& url) { return DecodeText(GetBytes(url), TTextEncoding::Utf8); }

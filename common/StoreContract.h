// The shared registry tree's contract: where it lives, its subkeys, the names
// of its values and the codes the provider, the tool and the user interface
// write and read there, with their stored text forms. Nothing else in the
// tree spells a value name or a stored code of the shared tree.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

// HKLM\SOFTWARE\VantrelixFirewall, always opened in the 32-bit view so the
// 64-bit provider and tool see the same tree as the 32-bit user interface.
inline constexpr wchar_t kRegistryRoot[] = L"SOFTWARE\\VantrelixFirewall";
inline constexpr REGSAM kRegistryView = KEY_WOW64_32KEY;

// ---- Subkeys -------------------------------------------------------------------------
inline constexpr wchar_t kKeyRules[] = L"Rules";
inline constexpr wchar_t kKeyRulesOnce[] = L"Rules_once";
inline constexpr wchar_t kKeyRulesOld[] = L"Rules_old";
inline constexpr wchar_t kKeyApps[] = L"Apps";
inline constexpr wchar_t kKeyConnections[] = L"Connections";
inline constexpr wchar_t kKeyEvents[] = L"Events";
inline constexpr wchar_t kKeyTraffData[] = L"TraffData";
inline constexpr wchar_t kKeySettings[] = L"Settings";
inline constexpr wchar_t kKeyUpdate[] = L"Update";

// ---- Value names ---------------------------------------------------------------------
// A rule (Rules\<key>, Rules_once\<key>): who, what and how.
// "path" is also the program folder at the root, and the program of a
// question, an event record, a Connections key and a TraffData key.
inline constexpr wchar_t kValuePath[] = L"path";
inline constexpr wchar_t kValueEnable[] = L"enable";
inline constexpr wchar_t kValuePtype[] = L"ptype";
inline constexpr wchar_t kValueIp[] = L"ip";      // also of questions
inline constexpr wchar_t kValuePort[] = L"port";  // also of questions
inline constexpr wchar_t kValueText[] = L"text";
inline constexpr wchar_t kValueDatetime[] = L"datetime";
// A question (Rules_old\<key>).
inline constexpr wchar_t kValueAccept[] = L"accept";
inline constexpr wchar_t kValueProtocol[] = L"protocol";
inline constexpr wchar_t kValueDebug[] = L"debug";  // also of events
// A program's start (Apps\<key>): "1" while its first question is open.
inline constexpr wchar_t kValueStart[] = L"start";
// An event record (Events\<name>): its data value is named by its kind
// (the name holds the kind).
inline constexpr wchar_t kValueBlock[] = L"block";  // the provider blocked a call
inline constexpr wchar_t kValueAllow[] = L"allow";  // the user allowed a question
inline constexpr wchar_t kValueQuest[] = L"quest";  // a question was asked
// The byte counters (TraffData\<key>).
inline constexpr wchar_t kValueSendBytes[] = L"sendbytes";
inline constexpr wchar_t kValueRecvBytes[] = L"recvbytes";
// Settings.
inline constexpr wchar_t kValueGuardState[] = L"GuardState";
inline constexpr wchar_t kValueTrafBlockMode[] = L"TrafBlockMode";
inline constexpr wchar_t kValueLang[] = L"lang";
// Update.
inline constexpr wchar_t kValueUpdateStage[] = L"updatestage";
inline constexpr wchar_t kValueCancelDt[] = L"canceldt";
inline constexpr wchar_t kValueUpdateError[] = L"updateerror";

// ---- Codes ---------------------------------------------------------------------------
// A program's rule as its "enable" value holds it: "1" and "2" are rules,
// every other text is none.
enum class RuleState : int32_t { None = 0, Allowed = 1, Blocked = 2 };

inline constexpr wchar_t kRuleAllowedText[] = L"1";
inline constexpr wchar_t kRuleBlockedText[] = L"2";

inline RuleState RuleFromText(const std::wstring& text) {
    if (text == kRuleAllowedText) return RuleState::Allowed;
    if (text == kRuleBlockedText) return RuleState::Blocked;
    return RuleState::None;
}
inline std::wstring RuleText(RuleState rule) {
    if (rule == RuleState::Allowed) return kRuleAllowedText;
    if (rule == RuleState::Blocked) return kRuleBlockedText;
    return L"";
}

// "ptype": what a rule names.
inline constexpr DWORD kPtypeApplication = 0;
inline constexpr DWORD kPtypeAddress = 1;  // an address and port; the provider reads these for every program
inline constexpr DWORD kPtypeRequest = 2;

// "TrafBlockMode": the five modes the user interface writes, in the order of
// its menu. A missing value is asking.
inline constexpr wchar_t kBlockModeAsk[] = L"1";
inline constexpr wchar_t kBlockModeAllowAll[] = L"2";
inline constexpr wchar_t kBlockModeBlockAll[] = L"0";
inline constexpr wchar_t kBlockModeAllowListed[] = L"10";
inline constexpr wchar_t kBlockModeBlockListed[] = L"20";
inline constexpr std::array<const wchar_t*, 5> kBlockModeCodes = {kBlockModeAsk, kBlockModeAllowAll, kBlockModeBlockAll,
                                                                  kBlockModeAllowListed, kBlockModeBlockListed};
// The provider also takes the two codes after each listed mode as that mode.
inline constexpr std::array<const wchar_t*, 3> kBlockModeAllowListedGroup = {kBlockModeAllowListed, L"11", L"12"};
inline constexpr std::array<const wchar_t*, 3> kBlockModeBlockListedGroup = {kBlockModeBlockListed, L"21", L"22"};

inline bool BlockModeInGroup(const std::wstring& text, const std::array<const wchar_t*, 3>& group) {
    for (const wchar_t* code : group)
        if (text == code) return true;
    return false;
}

// "GuardState": protection is on unless the value is "0".
inline constexpr wchar_t kGuardOnText[] = L"1";
inline constexpr wchar_t kGuardOffText[] = L"0";
inline bool GuardFromText(const std::wstring& text) { return text != kGuardOffText; }
inline const wchar_t* GuardText(bool on) { return on ? kGuardOnText : kGuardOffText; }

// A question's "accept": "1" when the program waits for a connection.
inline constexpr wchar_t kAcceptYesText[] = L"1";
inline constexpr wchar_t kAcceptNoText[] = L"0";
inline const wchar_t* AcceptText(bool accept) { return accept ? kAcceptYesText : kAcceptNoText; }

// An application's "start" while its first question is open.
inline constexpr wchar_t kStartPendingText[] = L"1";

// "updatestage": how far the update road got: the updater ran, then the
// service was replaced.
inline constexpr wchar_t kUpdateStageUpdaterRan[] = L"1";
inline constexpr wchar_t kUpdateStageServiceDone[] = L"2";

// "protocol" and the protocol field of connection texts: IP protocol numbers.
inline constexpr int32_t kProtocolIcmp = 1;
inline constexpr int32_t kProtocolIgmp = 2;
inline constexpr int32_t kProtocolTcp = 6;
inline constexpr int32_t kProtocolUdp = 17;
inline constexpr int32_t kProtocolIcmpV6 = 58;
inline constexpr int32_t kProtocolRaw = 255;

// The protocol's name as the windows show it; "" for another number.
inline const wchar_t* ProtocolText(int32_t protocol) {
    switch (protocol) {
        case kProtocolIcmp:
        case kProtocolIcmpV6: return L"ICMP";
        case kProtocolIgmp: return L"IGMP";
        case kProtocolTcp: return L"TCP";
        case kProtocolUdp: return L"UDP";
        case kProtocolRaw: return L"RAW";
        default: return L"";
    }
}

/*
 * Moves the registry's event records into the journal one at a time and removes each one after its
 * lines are written, so a failure stops the round and leaves the records not yet moved in the
 * registry.
 */
#include "ui/lists/JournalDrain.h"

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "common/StoreContract.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/UiErrorLog.h"
#include "ui/lists/EventList.h"
#include "ui/lists/JournalFile.h"
#include "ui/lists/JournalRows.h"

TDrainResult DrainEventRecords(TEventList& list, const std::wstring& journalFile) {
    TDrainResult result;
    try {
        if (!StoreKeyExists(kKeyEvents)) return result;
        result.eventsKey = true;
        const std::vector<std::wstring> names = StoreListSubkeys(kKeyEvents);
        // The journal is trimmed once per round, before anything is appended, and only when there
        // are records to move.
        if (!names.empty()) TrimJournalFile(journalFile);
        for (const std::wstring& name : names) {
            const TEventRecord record = ReadEventRecord(name);
            // A record whose key does not open is neither written nor deleted, so it is tried
            // again next round.
            if (!record.opened) continue;
            std::wstring block;
            for (const auto& event : record.events) {
                if (!block.empty()) block += L"\r\n";
                block += EventLineText(event.kind, event.data, record.path, record.debug);
            }
            if (!block.empty()) {
                if (!AppendLogLine(block, journalFile)) continue;
                const int lines = static_cast<int>(record.events.size());
                Globalparams.EventCount += lines;
                result.written += lines;
                for (const auto& event : record.events)
                    if (event.kind == kValueBlock) list.AddEvent(kValueBlock, event.data, record.path);
            }
            StoreDeleteTree(StorePath(kKeyEvents, name));
        }
    } catch (const std::exception&) {
        // Any exception ends the round; the result still counts what was written before it.
        LogUiError(L"Ruv err - [TimerEvents #final] [except]", true);
    }
    return result;
}

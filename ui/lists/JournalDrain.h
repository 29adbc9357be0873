// The event drain without a window: moves the Events records of the
// registry into the journal file and keeps the list of blocked programs.
#pragma once

#include <string>

class TEventList;

struct TDrainResult {
    bool eventsKey = false;  // the Events key exists (the counters are shown then)
    int written = 0;         // journal lines written this round
};

// Each record's lines are appended in one write; the record is deleted only
// once they are in the journal, so a journal that cannot be written keeps
// its records for the next round and no line is written twice. A record
// without any event of the three kinds is deleted. EventCount counts the
// lines written; a written block event goes to the list.
TDrainResult DrainEventRecords(TEventList& list, const std::wstring& journalFile);

// What a demonstration run may change in the product's registry tree, written
// down before the run as one line of words and put back from those words
// after it, also by another process once an interrupted run has ended.
#pragma once

#include <string>

// The remote end of the demonstration's connections; the default run sets a
// rule for this address (port 0) that the words also keep.
inline constexpr wchar_t kDemoRemoteAddress[] = L"127.0.0.2";

// The keys every run makes when they are missing (what the tool's key set-up
// creates; the interface would write the rest).
void MakeDemoKeys();

// The words for PutBackDemoTree: which of the tree and the keys a run makes
// exist, the keys a run writes or deletes (the settings it sets, this
// program's rules, question, start and counters, the address rule) with
// every value's type and bytes, the records of this program already there
// and the time, so that the records a run adds can be told from the user's.
std::wstring DescribeDemoTree();

// Removes the records that demonstration processes which have ended (or this
// one) added after the words were written, puts every key and value the words
// name back with its type and bytes, deletes those they do not name, and then
// the keys and the tree a run made, when they hold nothing. This program's
// counters and start stay while another demonstration process still runs.
// What could not be put back, in words for the user; empty when all was.
std::wstring PutBackDemoTree(const std::wstring& words);

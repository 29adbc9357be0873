// What the two Wine-side programs of the tool exchange share: a jobs file of
// tab-separated lines in, a results file out.
//
//   program FOLDER1 FOLDER2 JOBS RESULTS
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "zip/ZipNames.h"

namespace tooljobs {

inline std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

// Calls run(first, second, job, results) for every line of the jobs file (a
// job has at least three fields) and writes what it gathered; returns the
// program's exit code.
template <class Run>
int RunJobs(const char* usage, Run run) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    const std::wstring first = zc::AppendSlash(argv[1]), second = zc::AppendSlash(argv[2]);
    std::ifstream jobs(argv[3], std::ios::binary);
    std::string results, line;
    while (std::getline(jobs, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> job = Split(line, '\t');
        job.resize(3);
        run(first, second, job, results);
    }
    std::ofstream(argv[4], std::ios::binary) << results;
    LocalFree(argv);
    return 0;
}

}  // namespace tooljobs

#pragma once
// A finished test run as plain values: everything the protocols, the journal and the results table are
// written from. The end of a run fills it from the test window, the run's state and the question table, so
// that the writers need no window.

#include "core/datetime.h"
#include "core/questiontable.h"
#include "core/section.h"

#include <array>
#include <string>
#include <vector>

namespace kv::protocol {

struct RunResult {
    // Values of the boxes "txtFio", "txtGrup" and "txtDolgn" (trimmed by CREATEEXEDOC), Windows-1251 as typed.
    std::string FIO;
    std::string GROUP;
    std::string DOLGN;
    std::string NAMETEST;
    std::string runKey; // joins the run's row of the results table to its rows of the answers table
    std::vector<core::SectionRecord> ASECTIONSEL; // the sections chosen for the run, in order
    int KOLQUETEST = 0;                           // questions in the run
    int TIMETEST = 0;                             // time limit of the run in minutes
    std::string TIME1;                            // start and end of the run, hh:mm:ss
    std::string TIME2;
    core::Date date;                       // the day of the run
    std::array<int, 3> AKOLOTV{};          // unanswered, wrong, right
    std::vector<core::Question> questions; // the visible records of TEST in table order
    // Settings of the test (SETT) that the protocol shows or obeys.
    int Q_MIX = 1;
    int Q_IND = 1;
    int Q_REP = 1;
    bool T_TIME = false;
    bool Q_HINT = false;
    bool P_READ = false;
    bool PRTONLYF = false; // list only the questions not answered right
};

} // namespace kv::protocol

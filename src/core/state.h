#pragma once
// The program's named global state: process-wide values created by start-up, by the authoring window and
// by the player's start. It lives in this one struct; routines read and write it through state().
// Texts are Windows-1251. Paths (FILESTARTFULL, FILESTART, PATHAPP, PATHTMP, PATHRESULT, CFILETEST, CFILEPROT,
// CFILEZIP, projectFolder, programFile, PATHDOC and the file items of AZIP) are the platform's own bytes (UTF-8 on
// Linux, see core/fileio.h), never Windows-1251; they end without a separator unless noted.

#include "core/colors.h"
#include "core/dbtable.h"
#include "core/questiontable.h"
#include "core/random.h"
#include "core/section.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kv::forms {
struct Registry;
}

namespace kv::core {

class Dialogs;

struct GlobalState {
    // ---- start-up ----
    std::string FILESTARTFULL; // full path of the running executable
    std::string FILESTART;     // its file name
    std::string PATHAPP;       // the current folder at start
    std::string PATHTMP;       // private scratch folder, ends with the separator
    std::string CNAMEAPP = "Kvarton-QZ";
    std::string CVER = "3.5";
    std::string TYPEPROG = "KV";
    std::string FORMATTEST = "pk10~htmdb";
    std::array<ColorScheme, 9> ACOLORSTEST = kColorSchemes;
    ColorScheme ACLR = kColorSchemes[0];
    double KW = 1.28;
    double KH = 1.28;
    int FONT8 = 10, FONT9 = 11, FONT10 = 12, FONT11 = 14, FONT12 = 15, FONT14 = 17, FONT16 = 20;
    int NSCRWIDTH = 1024;
    int NSCRHEIGHT = 768;
    bool errorLog = false;       // the error-log switch of the command line
    bool detailedErrors = false; // detailed error reports, switched on with the log

    // ---- authoring ----
    std::string PATHRESULT; // output folder, ends with the separator
    std::string CFILETEST;
    std::string CFILEPROT;
    std::string CFILEZIP;
    std::string projectFolder; // fourth element of APROJECTS: where media files are looked for; ends with the separator
    std::string CLOG;          // the validation log being built
    std::vector<std::string> AZIP;       // archive items of the payload being built
    std::vector<SectionRecord> ASECTION; // sections of the document being checked, or of the test being played
    std::string HTMLTEST;                // description and questions of the checked document
    std::string programFile;             // program file the builder copies into a test; empty: the running program

    // ---- the open question and its answer (player) ----
    std::string TEXTQUE;                      // HTML of the question on show, variant and hint button included
    std::string BUTHINT;                      // the hint button markup
    std::string ABUTOT = std::string(9, '0'); // the nine answer tiles, "0" released or "1" pressed each
    int NLOTV = 0;                            // options of the question on show
    std::vector<std::string> AOTVZSEL;        // variant substitution: the answers, one per variant
    std::vector<std::string> AOTVZVAL;        // variant substitution: the value groups, one per variant
    int RNDZ = 1;                             // variant substitution: the variant drawn
    std::string COTVSPIS;                     // list choice: shown position of the correct item, "" when none
    std::array<int, 2> ARCZONA{10, 10};       // plan zone: the marker (row, column); (10, 10) is no marker
    bool LALLQUE = false;                     // every question of the running test has an answer

    // ---- player ----
    DbTable SETT;        // the settings record: one record, loaded by TESTSETTING
    QuestionTable TEST;  // the question table, created by CREATEDBFTESTMEM
    std::string PARTEST; // first argument, trimmed and upper-cased
    bool PRTONLYF = false;
    std::string NAMETEST;
    std::string CSECTION;
    int KOLQUEALL = 0;
    std::string TEXTTEST;
    std::string CPROCBALL;
    std::vector<std::pair<double, std::string>> ARESULT;
    std::string CZAGHTML;
    std::string CHTMLHEAD;
    std::string CHTMLBODY;
    std::string CHTMLEND;
    // The media files of the loaded test stay in its container file until first used (player/mediastore.h).
    struct MediaEntry {
        std::uint64_t offset = 0, size = 0; // the stored bytes in the container file
        bool written = false;               // already a file in PATHTMP
    };
    std::string mediaArchive;                                 // the container file; empty when no test is loaded
    std::unordered_map<std::string, MediaEntry> mediaEntries; // by Windows-1251 entry name

    // ---- player: the test run ----
    std::string PATHDOC;                        // folder of the protocols, ends with the separator
    std::filesystem::path playedProgram;        // the program file whose test is played
    bool LTEMA = false;                         // a test is running
    unsigned runGeneration = 0;                 // changes when a run starts and when its end begins
    bool runEnding = false;                     // the end of the run has begun (player/runticket.h)
    int NTMR1 = 0;                              // whole minutes elapsed on the test clock
    int TIMETEST = 0;                           // time limit of the run in minutes
    int KOLQUETEST = 0;                         // questions in the run
    std::string TIME1, TIME2;                   // clock time (hh:mm:ss) of the start and of the end
    std::vector<SectionRecord> ASECTIONSEL;     // the chosen sections, in package order
    std::array<int, 3> AKOLOTV{};               // unanswered, wrong and right questions
    int ROWQUE = 1;                             // row marker handed to the plan and clip handlers
    std::string CPICTBUT0, CPICTBUT1;           // pictures of a released and a pressed answer button
    Rgb CLRFS{96, 96, 96};                      // background of the timer displays
    Rgb (*BFRCOLOR)(const Question&) = nullptr; // text colour of a question-list row, by Q_IND

    // ---- player: plan picture and video clip windows ----
    std::array<int, 2> AWHPICT{0, 0};  // width and height in pixels of the plan picture being shown
    int NHWIN = 0;                     // height of the plan window
    std::array<int, 2> AVIDEOWH{0, 0}; // width and height in pixels of the video frame
    double KFHW = 0.75;                // height-to-width ratio of the video frame; 0.75 until a clip is loaded
    double TIMECLIP = 0;               // duration of the clip in seconds
    double TIMEEND = 0;                // seconds of the clip left, as counted by the video window's timer
    int PLAYMODE = 1;                  // last command of the video window: 1 play, 2 pause, 3 stop

    // ---- services ----
    Random rng;
    Dialogs* dialogs = nullptr; // installed by the program; console output when null

    // ---- forms ----
    forms::Registry* forms = nullptr; // the live windows by name; created on first use by the form layer

    // ---- child processes ----
    // Process groups of the office processes now running for this process (0: a free slot), so that a request
    // to end the process can end them too (see core/childgroups.h).
    std::array<std::atomic<int>, 8> childGroups{};
    std::atomic<bool> ending{false}; // the process is being ended: no new office process is started
};

GlobalState& state();

// True when the scratch folder PATHTMP exists; routines that write scratch files refuse to work without it
// rather than write into the current folder.
bool scratchFolderReady();

// Scale factors and font sizes from a screen-size setting (1..5; anything else counts as 1).
void SETSCREEN(int sizeScr);

} // namespace kv::core

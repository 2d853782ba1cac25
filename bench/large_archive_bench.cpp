// A test file with 100,000 media entries (the goal: "kvarton-cli inspect" of it well under a second): reading
// its entry list, and loading and listing the whole test as "kvarton-cli inspect" does. Each entry is a few
// bytes, so that the time is what the number of entries costs and not the copying of data.

#include "core/cp1251.h"
#include "formats/archive.h"
#include "formats/bzip2.h"
#include "player/testreport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 100000;

std::string masked(std::string_view text, std::string_view mark26, std::string_view mark0) {
    return kv::formats::MASKBINDATA(kv::formats::bzCompress(text).data, mark26, mark0);
}

// The .pkd file, written once into the temporary folder.
const std::string& testFile() {
    static const std::string file = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "kvarton-large-archive-bench.pkd";
        std::vector<std::string> items;
        items.reserve(kEntries + 2);
        char name[32];
        for (int i = 1; i <= kEntries; ++i) {
            std::snprintf(name, sizeof name, "pic%06d.gif", i);
            items.push_back(kv::formats::memoryItem(name, "GIF89a" + std::to_string(i)));
        }
        std::string index,
            content = "<style></style></head>\r\n[DESCR]<p>Много рисунков <img src=\"pic000001.gif\"></p>[DESCR]"_w;
        for (int q = 1; q <= 10; ++q) {
            index += (q > 1 ? "\r\n" : "") + std::to_string(q) + "|1|" + std::to_string(q) + "|1 |S|ответ| | | |"_w;
            content += "[QUE" + std::to_string(q) + "]<p><img src=\"pic00000" + std::to_string(q % 10) +
                       ".gif\"></p>[QUE" + std::to_string(q) + "]\r\n";
        }
        content += "[RESULT]BALL:5=Хорошо:0=Плохо[RESULT]"_w;
        items.push_back(kv::formats::memoryItem("testd", masked(index, "%DATA", "%RND0")));
        items.push_back(kv::formats::memoryItem("testc", masked(content, "%QUE0", "%TEST")));
        kv::formats::CREATEARHFILE(path.string(), items, false,
                                   "Большой архив:Kvarton-QZ=3.5=pk10~htmdb!!1:Все:10:10:5*"_w);
        return path.string();
    }();
    return file;
}

void BM_ListEntries(benchmark::State& state) {
    const std::string& file = testFile();
    for (auto _ : state) {
        const std::vector<std::string> names = kv::formats::LISTFILEARH(file);
        if (names.size() != kEntries + 2) {
            state.SkipWithError("the entry list is incomplete");
            break;
        }
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_ListEntries)->Unit(benchmark::kMillisecond);

void BM_InspectTest(benchmark::State& state) {
    const std::string& file = testFile();
    for (auto _ : state) {
        std::ostringstream out;
        if (kv::player::inspectCommand(file, out) != 0) {
            state.SkipWithError(out.str().c_str());
            break;
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_InspectTest)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

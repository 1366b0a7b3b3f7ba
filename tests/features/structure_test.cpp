// The feature folders depend on each other one way only: every include of
// another feature's header is declared in that feature's CMake target, and
// the declared dependencies have no circle. The lower layers never include
// the layers above them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Graph = std::map<std::string, std::set<std::string>>;

namespace {

// "entries:masters items" lines, as the build writes them.
Graph readDeclared(const fs::path& file) {
    Graph g;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::set<std::string>& deps = g[line.substr(0, colon)];
        std::istringstream rest(line.substr(colon + 1));
        for (std::string d; rest >> d;) deps.insert(d);
    }
    return g;
}

struct Include {
    std::string file;
    std::string target;  // the first folder under src/ and below it, e.g. "features/masters"
};

// Every quoted include of a file under `folder`, with the two leading parts
// of its path ("features/masters", "core/widgets", "data/row.h").
std::vector<Include> includesUnder(const fs::path& folder) {
    static const std::regex inc(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, inc)) continue;
            const std::string path = m[1];
            const auto first = path.find('/');
            if (first == std::string::npos) continue;  // a header of the same folder
            const auto second = path.find('/', first + 1);
            out.push_back({entry.path().string(), path.substr(0, second)});
        }
    }
    return out;
}

// One circle of the graph as "a -> b -> a", or empty when it has none.
std::string findCircle(const Graph& g) {
    std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
    std::vector<std::string> path;
    std::string found;
    std::function<bool(const std::string&)> visit = [&](const std::string& n) {
        state[n] = 1;
        path.push_back(n);
        const auto it = g.find(n);
        if (it != g.end())
            for (const std::string& d : it->second) {
                if (state[d] == 1) {
                    auto from = std::find(path.begin(), path.end(), d);
                    for (; from != path.end(); ++from) found += *from + " -> ";
                    found += d;
                    return true;
                }
                if (state[d] == 0 && visit(d)) return true;
            }
        path.pop_back();
        state[n] = 2;
        return false;
    };
    for (const auto& [n, deps] : g)
        if (state[n] == 0 && visit(n)) return found;
    return {};
}

const fs::path kSrc = fs::path(LOOMDESK_SOURCE_DIR) / "src";

}  // namespace

TEST(Structure, CircleFinderSeesCirclesAndOnlyThem) {
    struct Case {
        Graph graph;
        bool circle;
    };
    const std::vector<Case> cases = {
        {{{"a", {"b"}}, {"b", {"c"}}, {"c", {}}}, false},
        {{{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}, false},  // a diamond is no circle
        {{{"a", {"b"}}, {"b", {"a"}}}, true},
        {{{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}, true},
        {{{"a", {"a"}}}, true},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(!findCircle(cases[i].graph).empty(), cases[i].circle) << "case " << i;
}

TEST(Structure, FeaturesIncludeOnlyWhatTheirTargetDeclaresAndNoCircle) {
    const Graph declared = readDeclared(fs::path(LOOMDESK_BINARY_DIR) / "feature_deps.txt");
    ASSERT_FALSE(declared.empty()) << "the build wrote no feature list";

    Graph used;
    for (const auto& dir : fs::directory_iterator(kSrc / "features")) {
        if (!dir.is_directory()) continue;
        const std::string feature = dir.path().filename().string();
        EXPECT_TRUE(declared.count(feature)) << "feature folder without a target: " << feature;
        for (const Include& inc : includesUnder(dir.path())) {
            if (inc.target.rfind("features/", 0) == 0) {
                const std::string other = inc.target.substr(9);
                if (other == feature) continue;
                used[feature].insert(other);
                const auto it = declared.find(feature);
                EXPECT_TRUE(it != declared.end() && it->second.count(other))
                    << inc.file << " includes " << inc.target << ", which the target of " << feature
                    << " does not declare";
            } else {
                EXPECT_NE(inc.target, "main") << inc.file << " includes the application's wiring";
            }
        }
    }
    EXPECT_EQ(findCircle(declared), "");
    EXPECT_EQ(findCircle(used), "");
}

TEST(Structure, LowerLayersNeverIncludeUpwards) {
    const std::map<std::string, std::set<std::string>> forbidden = {
        {"data", {"core", "features", "main", "platform", "host"}},
        {"core", {"features", "main", "host"}},
        {"platform", {"core", "features", "main", "data"}},
    };
    for (const auto& [layer, above] : forbidden)
        for (const Include& inc : includesUnder(kSrc / layer)) {
            const std::string top = inc.target.substr(0, inc.target.find('/'));
            EXPECT_FALSE(above.count(top)) << inc.file << " includes " << inc.target;
        }
}

namespace {

// The places in a source text that read the store itself: the name AppDb,
// or the store taken from the App for anything but handing it on as an
// argument ("app.db().query(", "auto& d = app.db();").
std::vector<std::string> storeReads(const std::string& text) {
    static const std::regex read(R"re(\bAppDb\b|\bdb\(\)\s*[^,)\s])re");
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (std::regex_search(line, read)) out.push_back(line);
    return out;
}

}  // namespace

TEST(Structure, StoreReadFinderSeesReadsAndOnlyThem) {
    for (const char* read : {"rows = app.db().query(sql, {});", "AppDb& db = app.db();", "auto& d = app_.db() ;",
                             "#include \"data/app_db.h\" // AppDb", "x = app->db()->intOf(s);"})
        EXPECT_EQ(storeReads(read).size(), 1u) << read;
    for (const char* fine : {"printing::reportPdf(app_.db(), title);", "lookup(app_.db(), def, id)",
                             "app.reports().ledger(a, b)", "send(app.db() , job)"})
        EXPECT_TRUE(storeReads(fine).empty()) << fine;
}

TEST(Structure, ReportsReadTheStoreOnlyThroughReports) {
    for (const auto& entry : fs::recursive_directory_iterator(kSrc / "features" / "reports")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& line : storeReads(text.str()))
            ADD_FAILURE() << entry.path().string() << ": " << line;
    }
}

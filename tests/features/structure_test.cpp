// The feature folders depend on each other one way only: every include of
// another feature's header is declared in that feature's CMake target, each
// declared dependency is used by the header named for it here, and the
// declared dependencies have no circle. The lower layers never include the
// layers above them, and no feature keeps a service or an opener in a
// process-wide static.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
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
    std::string header;  // the included file's path under src/, e.g. "features/masters/lookup.h"
    std::string target;  // its first folder under src/ and the one below it, e.g. "features/masters"
};

// The included file's path under src, as the compiler finds a quoted
// include: beside the including file first, then under src/. A path that
// leaves src (or that names nothing beside the file) is taken as written.
std::string resolveInclude(const fs::path& src, const fs::path& file, const std::string& text) {
    const fs::path beside = (file.parent_path() / text).lexically_normal();
    const fs::path fromSrc = fs::exists(beside) ? beside.lexically_relative(src) : fs::path(text).lexically_normal();
    return fromSrc.generic_string();
}

// Every quoted include of a file under `folder`, resolved to its path under
// src and the two leading parts of that path ("features/masters",
// "core/widgets", "data/row.h").
std::vector<Include> includesUnder(const fs::path& folder, const fs::path& src) {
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
            const std::string header = resolveInclude(src, entry.path(), m[1]);
            const auto first = header.find('/');
            const auto second = first == std::string::npos ? first : header.find('/', first + 1);
            out.push_back({entry.path().string(), header, header.substr(0, second)});
        }
    }
    return out;
}

// Whether the line declares a process-wide holder of a service, an opener,
// a factory, a registry or a std::function: a static one anywhere, or a
// variable at namespace scope (unindented). Such state belongs to the App's
// registry, so that two Apps keep their own.
bool holdsProcessWideService(std::string line) {
    static const std::regex function(R"re(std::function<[^;{=]*>)re");
    static const std::regex notADeclaration(R"re(^\s*(using|class|struct|return|typedef|friend|//|#))re");
    static const std::regex isStatic(R"re(^\s*static\s)re");
    // the type, then the variable's name and its end or start value; a
    // parameter list makes it a function
    static const std::regex variable(R"re(^\s*(?:static\s+)?([^()]*)[\s*&>]\w+\s*(;|=|\{))re");
    static const std::regex service(R"re(std::function<>|\b\w*(Service|Opener|Factory|Registry)\b)re");
    line = std::regex_replace(line, function, "std::function<>");
    if (std::regex_search(line, notADeclaration)) return false;
    const bool namespaceScope = !line.empty() && !std::isspace(static_cast<unsigned char>(line[0]));
    if (!namespaceScope && !std::regex_search(line, isStatic)) return false;
    std::smatch m;
    if (!std::regex_search(line, m, variable)) return false;
    return std::regex_search(m[1].str(), service);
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
        for (const Include& inc : includesUnder(dir.path(), kSrc)) {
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
        for (const Include& inc : includesUnder(kSrc / layer, kSrc)) {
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

// Writes a file (and its folders) under root.
void writeFile(const fs::path& root, const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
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

TEST(Structure, IncludesResolveBesideTheirFileFirst) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const fs::path src = fs::path(tmp.path().toStdString()) / "src";
    writeFile(src, "features/entries/doc_kinds.h", "");
    writeFile(src, "features/stock/doc_types.h", "");
    writeFile(src, "features/stock/widgets/grid.h", "");
    writeFile(src, "features/stock/doc_types.cpp",
              "#include \"doc_types.h\"\n"
              "#include \"../entries/doc_kinds.h\"\n"
              "#include \"widgets/grid.h\"\n"
              "#include \"core/app.h\"\n");
    std::vector<std::pair<std::string, std::string>> seen;
    for (const Include& inc : includesUnder(src / "features/stock", src)) seen.push_back({inc.header, inc.target});
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"features/stock/doc_types.h", "features/stock"},
        {"features/entries/doc_kinds.h", "features/entries"},
        {"features/stock/widgets/grid.h", "features/stock"},
        {"core/app.h", "core/app.h"},
    };
    EXPECT_EQ(seen, expected);
}

TEST(Structure, EveryDeclaredDependencyIsUsedByTheHeaderNamedForIt) {
    // The header of the other feature that each declared dependency exists
    // for (one of them, where several are used).
    const std::map<std::pair<std::string, std::string>, std::string> reasons = {
        {{"items", "masters"}, "features/masters/master_fields.h"},      // the master form's fields
        {{"entries", "masters"}, "features/masters/lookup.h"},           // names of parties, items, places
        {{"stock", "masters"}, "features/masters/lookup.h"},
        {{"pos", "masters"}, "features/masters/lookup.h"},
        {{"reports", "masters"}, "features/masters/lookup.h"},
        {{"security", "masters"}, "features/masters/lookup.h"},
        {{"home", "masters"}, "features/masters/master_defs.h"},         // the dashboard's checklist
    };
    const Graph declared = readDeclared(fs::path(LOOMDESK_BINARY_DIR) / "feature_deps.txt");
    ASSERT_FALSE(declared.empty()) << "the build wrote no feature list";
    std::map<std::pair<std::string, std::string>, std::set<std::string>> used;
    for (const auto& [feature, deps] : declared) {
        if (!fs::is_directory(kSrc / "features" / feature)) continue;
        for (const Include& inc : includesUnder(kSrc / "features" / feature, kSrc))
            if (inc.target.rfind("features/", 0) == 0 && inc.target.substr(9) != feature)
                used[{feature, inc.target.substr(9)}].insert(inc.header);
    }
    std::set<std::pair<std::string, std::string>> edges;
    for (const auto& [feature, deps] : declared)
        for (const std::string& d : deps) {
            edges.insert({feature, d});
            const auto reason = reasons.find({feature, d});
            if (reason == reasons.end()) {
                ADD_FAILURE() << feature << " declares " << d << " with no header named for it here";
                continue;
            }
            EXPECT_TRUE((used[{feature, d}].count(reason->second)))
                << feature << " declares " << d << " for " << reason->second << ", which it no longer includes";
        }
    for (const auto& [edge, header] : reasons)
        EXPECT_TRUE(edges.count(edge)) << edge.first << " -> " << edge.second << " is named here but not declared";
}

TEST(Structure, TheHolderCheckSeesProcessWideServicesAndOnlyThem) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"    static CupsPrintService system;", true},
        {"    static QHash<int, FormFactory> map;", true},
        {"    static ItemFormOpener opener;", true},
        {"    static std::function<void(bool saved)> done = {};", true},
        {"PrintService* printOverride = nullptr;", true},
        {"static MenuRegistry menu;", true},
        {"    static const QList<QPair<QString, QString>> kinds{", false},
        {"    static CounterGoods& of(App& app);", false},
        {"PrintService& docPrintService(App& app);", false},
        {"using ItemFormOpener = std::function<void(App& app, const OptRow& row)>;", false},
        {"    const PaymentFormOpener opener = app_.registry().paymentFormOpener();", false},
        {"class Registry;", false},
        {"    PrintService& service = docPrintService(app);", false},
    };
    for (const auto& [line, held] : cases) EXPECT_EQ(holdsProcessWideService(line), held) << line;
}

TEST(Structure, NoFeatureKeepsAServiceOrAnOpenerForTheWholeProcess) {
    for (const auto& entry : fs::recursive_directory_iterator(kSrc / "features")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            EXPECT_FALSE(holdsProcessWideService(line)) << entry.path().string() << ":" << n << ": " << line;
    }
}

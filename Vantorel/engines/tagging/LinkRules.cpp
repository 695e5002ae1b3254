#include "engines/tagging/LinkRules.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vantorel {

namespace {

bool eraseAll(std::set<std::string>& from, const std::set<std::string>& ids) {
    bool removed = false;
    for (const auto& id : ids) removed |= from.erase(id) > 0;
    return removed;
}

// The graph of "starting button i starts button j", kept linear in the size of the blueprint.
// Buttons are nodes 0..N-1; further nodes stand for groups of buttons (all buttons with an id,
// all buttons triggered by an id, the buttons of a name but those of one id), so that a link to a
// name shared by many buttons is one edge, not one per button. Group nodes only lead to buttons or
// along their own chain, never back, so every loop of the graph passes through buttons.
class StartGraph {
public:
    explicit StartGraph(const Blueprint& blueprint)
        : buttonCount_(blueprint.moments.size()), nodeCount_(blueprint.moments.size()) {
        const auto& buttons = blueprint.moments;
        for (size_t i = 0; i < buttons.size(); ++i) {
            addEdge(groupOf(byId_, buttons[i].id), i);
            const auto& trigger = buttons[i].activationTrigger;
            if (trigger.kind == MomentEventTrigger::Kind::onMomentStart)
                addEdge(groupOf(startTriggered_, trigger.buttonId), i);
            if (trigger.kind == MomentEventTrigger::Kind::onMomentEnd)
                addEdge(groupOf(endTriggered_, trigger.buttonId), i);
        }
        groupByName(buttons);
        for (size_t p = 0; p < buttons.size(); ++p) {
            const auto& button = buttons[p];
            if (const auto it = startTriggered_.find(button.id); it != startTriggered_.end()) addEdge(p, it->second);
            const bool endsAtOnce = button.durationType == MomentDurationType::autoDuration &&
                                    button.autoDurationSeconds && *button.autoDurationSeconds <= 0;
            if (const auto it = endTriggered_.find(button.id); endsAtOnce && it != endTriggered_.end())
                addEdge(p, it->second);
            if (!button.activationLinks) continue;
            // A link reaches the buttons with that id or that name, except those with the button's own id.
            for (const auto& entry : *button.activationLinks) {
                if (const auto it = byId_.find(entry); it != byId_.end() && entry != button.id) addEdge(p, it->second);
                linkToName(p, entry, button.id);
            }
        }
        buildAdjacency();
    }

    size_t size() const { return nodeCount_; }
    bool isButton(size_t node) const { return node < buttonCount_; }
    std::span<const size_t> edges(size_t node) const {
        return {targets_.data() + offsets_[node], targets_.data() + offsets_[node + 1]};
    }

private:
    using Key = std::pair<std::string_view, std::string_view>;
    struct KeyHash {
        size_t operator()(const Key& k) const {
            const size_t a = std::hash<std::string_view>{}(k.first);
            return a ^ (std::hash<std::string_view>{}(k.second) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
        }
    };
    // The buttons of one name, split by id in first-seen order; prefix node s reaches splits 0..s,
    // suffix node s reaches splits s..end.
    struct Name {
        size_t splits = 0;
        size_t prefix = 0;
        size_t suffix = 0;
    };

    size_t newNodes(size_t count) {
        const size_t first = nodeCount_;
        nodeCount_ += count;
        return first;
    }
    void addEdge(size_t from, size_t to) { pending_.emplace_back(from, to); }

    size_t groupOf(std::unordered_map<std::string_view, size_t>& groups, std::string_view key) {
        const auto [it, added] = groups.try_emplace(key, 0);
        if (added) it->second = newNodes(1);
        return it->second;
    }

    void groupByName(const std::vector<MomentButton>& buttons) {
        std::vector<size_t> splitOfButton(buttons.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            const auto [name, addedName] = nameIndex_.try_emplace(buttons[i].name, names_.size());
            if (addedName) names_.emplace_back();
            Name& group = names_[name->second];
            const auto [split, addedSplit] = splitOf_.try_emplace(Key{buttons[i].name, buttons[i].id}, group.splits);
            if (addedSplit) ++group.splits;
            splitOfButton[i] = split->second;
        }
        for (Name& group : names_) {
            group.prefix = newNodes(group.splits);
            group.suffix = newNodes(group.splits);
            for (size_t s = 0; s + 1 < group.splits; ++s) {
                addEdge(group.prefix + s + 1, group.prefix + s);
                addEdge(group.suffix + s, group.suffix + s + 1);
            }
        }
        for (size_t i = 0; i < buttons.size(); ++i) {
            const Name& group = names_[nameIndex_.at(buttons[i].name)];
            addEdge(group.prefix + splitOfButton[i], i);
            addEdge(group.suffix + splitOfButton[i], i);
        }
    }

    void linkToName(size_t from, std::string_view name, std::string_view ownId) {
        const auto index = nameIndex_.find(name);
        if (index == nameIndex_.end()) return;
        const Name& group = names_[index->second];
        const auto own = splitOf_.find(Key{name, ownId});
        if (own == splitOf_.end()) {
            addEdge(from, group.prefix + group.splits - 1);
            return;
        }
        if (own->second > 0) addEdge(from, group.prefix + own->second - 1);
        if (own->second + 1 < group.splits) addEdge(from, group.suffix + own->second + 1);
    }

    // Edges by source, each source's in the order they were added.
    void buildAdjacency() {
        offsets_.assign(nodeCount_ + 1, 0);
        for (const auto& [from, to] : pending_) ++offsets_[from + 1];
        for (size_t n = 0; n < nodeCount_; ++n) offsets_[n + 1] += offsets_[n];
        targets_.resize(pending_.size());
        std::vector<size_t> next(offsets_.begin(), offsets_.end() - 1);
        for (const auto& [from, to] : pending_) targets_[next[from]++] = to;
        pending_.clear();
        pending_.shrink_to_fit();
    }

    const size_t buttonCount_;
    size_t nodeCount_;
    std::unordered_map<std::string_view, size_t> byId_, startTriggered_, endTriggered_, nameIndex_;
    std::unordered_map<Key, size_t, KeyHash> splitOf_;
    std::vector<Name> names_;
    std::vector<std::pair<size_t, size_t>> pending_;
    std::vector<size_t> offsets_;
    std::vector<size_t> targets_;
};

} // namespace

bool LinkRules::resolveConflicts(Kind editing, const std::set<std::string>& startedBy,
                                 std::set<std::string>& activation, std::set<std::string>& deactivation,
                                 std::set<std::string>& mutualExclusion) {
    switch (editing) {
    case Kind::activation: {
        bool conflict = eraseAll(deactivation, activation);
        conflict |= eraseAll(mutualExclusion, activation);
        conflict |= eraseAll(activation, startedBy);
        return conflict;
    }
    case Kind::deactivation: return eraseAll(activation, deactivation);
    case Kind::mutualExclusion: return eraseAll(activation, mutualExclusion);
    }
    return false;
}

std::optional<std::vector<std::string>> LinkRules::findStartLoop(const Blueprint& blueprint) {
    const StartGraph graph(blueprint);
    enum class Mark : uint8_t { unseen, onPath, done };
    std::vector<Mark> marks(graph.size(), Mark::unseen);
    // Depth-first with an explicit stack: a chain of tens of thousands of links is no deeper here.
    struct Frame {
        size_t node;
        size_t nextEdge;
    };
    std::vector<Frame> path;
    for (size_t root = 0; root < graph.size(); ++root) {
        if (!graph.isButton(root) || marks[root] != Mark::unseen) continue;
        marks[root] = Mark::onPath;
        path.push_back({root, 0});
        while (!path.empty()) {
            Frame& top = path.back();
            const auto edges = graph.edges(top.node);
            if (top.nextEdge == edges.size()) {
                marks[top.node] = Mark::done;
                path.pop_back();
                continue;
            }
            const size_t next = edges[top.nextEdge++];
            if (marks[next] == Mark::unseen) {
                marks[next] = Mark::onPath;
                path.push_back({next, 0});
            } else if (marks[next] == Mark::onPath) {
                auto it = std::find_if(path.begin(), path.end(), [&](const Frame& f) { return f.node == next; });
                std::vector<std::string> names;
                for (; it != path.end(); ++it)
                    if (graph.isButton(it->node)) names.push_back(blueprint.moments[it->node].name);
                names.push_back(names.front());
                return names;
            }
        }
    }
    return std::nullopt;
}

} // namespace vantorel

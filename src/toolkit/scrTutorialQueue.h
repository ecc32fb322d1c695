#pragma once
// The tutorial queue's records and rules without any drawing: the opening's twelve steps, naming
// runs of a title, done flags in `unlocks` of the save record and the on/off switch.
#include "core/Neighbours.h"
#include "platform/io/Json.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kv {

namespace tutorial {

// The twelve steps of the opening, in order, not yet named.
std::vector<TutorialStep> initialSteps();
// Names every record: a run of one title counts 1, 2, ... ("arena_1" ...), wherever it stands.
void restep(const std::vector<TutorialStep*>& records);
void restep(std::vector<TutorialStep>& records);
// The flag key of a step: "tutorial_" + its name.
std::string flagKey(const std::string& step);
bool isDone(const json& login, const std::string& step);
void setDone(json& login, const std::string& step);
// Clears the flags of id_1 to id_20.
void restore(json& login, const std::string& id);
// The switch `tutorial_bol`: off only when it is false.
bool isOn(const json& login);

} // namespace tutorial

// The queue: records in order, each with a serial number so that a control armed for one record
// never completes another.
class TutorialQueue {
public:
    struct Record {
        TutorialStep s;
        uint64_t serial = 0;
    };
    void push(TutorialStep s) { records_.push_back({std::move(s), ++serials_}); }
    bool empty() const { return records_.empty(); }
    size_t size() const { return records_.size(); }
    const std::deque<Record>& records() const { return records_; }
    std::deque<Record>& records() { return records_; }
    const Record* front() const { return records_.empty() ? nullptr : &records_.front(); }
    void restep()
    {
        std::vector<TutorialStep*> all;
        for (auto& r : records_) all.push_back(&r.s);
        tutorial::restep(all);
    }
    // Drops the record with that serial, searching from the back; false when none has it.
    bool remove(uint64_t serial);
    void popFront() { records_.pop_front(); }

private:
    std::deque<Record> records_;
    uint64_t serials_ = 0;
};


} // namespace kv

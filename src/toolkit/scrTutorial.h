#pragma once
// The tutorial queue `tutorials` on screen: the speech box with the advisor's face for the first
// record, the highlight over its target (a dimmed screen with a clear hole over oblong controls,
// two turning glows over square ones) and the per-frame watcher that follows the target by its
// name in `links`.
#include "core/Neighbours.h"
#include "toolkit/scrTutorialQueue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Game;
class DisplayObject;
class Group;
struct Btn;

class ScrTutorial : public Tutorials {
public:
    // Appends the opening's twelve records, names them and shows the first step not yet done.
    explicit ScrTutorial(Game& game);
    ~ScrTutorial() override;

    bool online() const override;
    void step() override;
    void done() override;
    void redraw() override;
    void hide() override;
    std::string getTutRule() const override;
    void restep() override { queue_.restep(); }
    void restore(const std::string& id) override;
    bool empty() const override { return queue_.empty(); }
    void push(TutorialStep record) override { queue_.push(std::move(record)); }
    bool startHelp(const std::vector<std::string>& titles, std::vector<TutorialStep> records) override;

    // What tests and the headless runner read.
    const TutorialQueue& queue() const { return queue_; }
    // The record shown (or waiting to be shown), if any.
    const TutorialStep* current() const;
    std::shared_ptr<Group> box() const { return box_; }
    std::shared_ptr<Group> highlight() const { return hl_; }
    // "hole", "glows" or empty: what the highlight shows now.
    std::string shapeKind() const { return shapeKind_; }
    // The width the face takes in the box (0 when the face picture is missing).
    double faceWidth() const { return faceW_; }

private:
    // The control shown: the target when registered and visible, else a registered parent.
    std::shared_ptr<DisplayObject> lookUp(const std::string& name) const;
    bool inTree(const std::shared_ptr<DisplayObject>& obj) const;
    bool visible(const std::shared_ptr<DisplayObject>& obj) const;
    void arm(const std::shared_ptr<DisplayObject>& target);
    void updateShape(const std::shared_ptr<DisplayObject>& control);
    void watch();
    void removeHighlight();
    void removeBox();

    Game& game_;
    TutorialQueue queue_;
    std::optional<uint64_t> current_; // serial of the current record
    std::shared_ptr<Group> layer_;
    std::shared_ptr<Group> box_;
    std::shared_ptr<Group> hl_;
    std::weak_ptr<DisplayObject> shapeFor_;
    double shapeW_ = 0, shapeH_ = 0;
    std::string shapeKind_;
    double faceW_ = 0;
    uint64_t watcher_ = 0;
};

} // namespace kv

/*
 * Pins down what a SceneTree does in a frame and in what order, and how long nodes live. Small
 * Node subclasses append to a log or bump a counter from their callbacks; a test then runs step,
 * step_seconds or iteration and compares the result. A frame goes from input through physics
 * ticks, each followed by its own deferred calls and frees, to process, then to the remaining
 * deferred calls and frees. The later tests change modes, flags or the tree's shape while a walk
 * is under way, and check which nodes still run. The last ones cover metadata, NodeRef and how
 * transforms compose.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include <string>
#include <vector>

#include "engine/scene/awaitables.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {
namespace {

struct Recorder : Node {
    // Not owned: the vector has to outlive the last callback that writes to it.
    std::vector<std::string>* log;
    Recorder(std::string n, std::vector<std::string>* l) : Node(std::move(n)), log(l) {}
    void enter_tree() override { log->push_back("enter " + name()); }
    void ready() override { log->push_back("ready " + name()); }
    void exit_tree() override { log->push_back("exit " + name()); }
};

TEST(SceneTree, LifecycleOrder) {
    SceneTree tree;
    std::vector<std::string> log;
    auto a = std::make_unique<Recorder>("a", &log);
    a->add_child(std::make_unique<Recorder>("b", &log));
    // The subtree was built detached and logged nothing; joining the tree is what sets off enter
    // and ready.
    Node* raw = tree.root().add_child(std::move(a));
    // Parents enter before their children but become ready after them, so ready may rely on the
    // children being ready.
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "enter b", "ready b", "ready a"}));
    log.clear();
    raw->queue_free();
    EXPECT_TRUE(log.empty()) << "freed only at the end of the frame";
    tree.step();
    // Leaving runs children first, the reverse of entering.
    EXPECT_EQ(log, (std::vector<std::string>{"exit b", "exit a"}));
    EXPECT_EQ(tree.root().child_count(), 0u);
}

TEST(SceneTree, FrameOrderIsInputPhysicsProcessDeferredFree) {
    SceneTree tree;
    std::vector<std::string> log;
    struct Stepper : Node {
        std::vector<std::string>* log;
        explicit Stepper(std::vector<std::string>* l) : log(l) {}
        void input(const InputEvent&) override { log->push_back("input"); }
        void physics_process(double) override { log->push_back("physics"); }
        void process(double) override {
            log->push_back("process");
            // The lambda uses this after queue_free has been called. That works because deferred
            // calls run before the frees at the end of the frame; in the opposite order it would
            // touch a destroyed node.
            tree()->call_deferred([this] { log->push_back("deferred"); });
            queue_free();
        }
        void exit_tree() override { log->push_back("freed"); }
    };
    tree.root().emplace_child<Stepper>(&log);
    tree.push_input(InputEvent::key(32, true));
    tree.step();
    EXPECT_EQ(log, (std::vector<std::string>{"input", "physics", "process", "deferred", "freed"}));
}

TEST(SceneTree, TimersFireInTimeOrderAndOwnerBoundOnesDieWithOwner) {
    SceneTree tree;
    std::vector<int> fired;
    auto* owner = tree.root().emplace_child<Node>("owner");
    // Created before the shorter timer, so creation order alone would give 2, 1.
    tree.create_timer(0.5)->timeout.connect([&] { fired.push_back(2); });
    tree.create_timer(0.1)->timeout.connect([&] { fired.push_back(1); });
    // The owner goes at the end of the first frame, long before 0.3 s.
    tree.create_timer(*owner, 0.3, [&] { fired.push_back(99); });
    owner->queue_free();
    tree.step_seconds(0.2);
    EXPECT_EQ(fired, (std::vector<int>{1}));
    // Brings the total to 0.6 s, past both 0.3 and 0.5. Only 2 is added, so the owner's timer was
    // dropped, not just delayed.
    tree.step_seconds(0.4);
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
}

TEST(SceneTree, GroupSnapshotSurvivesFreesDuringIteration) {
    SceneTree tree;
    for (int i = 0; i < 5; ++i) tree.root().emplace_child<Node>("n" + std::to_string(i))->add_to_group("zorps");
    int visited = 0;
    // The range is evaluated once, before anything is queued. The first pass queues all five
    // nodes, yet the loop still visits five valid pointers, since the frees wait for step.
    for (Node* n : tree.nodes_in_group("zorps")) {
        ++visited;
        for (Node* other : tree.nodes_in_group("zorps")) other->queue_free();
        EXPECT_TRUE(n->is_queued_for_deletion());
    }
    EXPECT_EQ(visited, 5);
    tree.step();
    // Nobody left the group by hand: being freed ends the membership.
    EXPECT_EQ(tree.group_size("zorps"), 0u);
}

TEST(SceneTree, NodeRemovedAndDestroyedDuringProcessIsNotVisited) {
    SceneTree tree;
    int later_calls = 0;
    struct Later : Node {
        int* calls;
        explicit Later(int* c) : calls(c) {}
        void process(double) override { ++*calls; }
    };
    struct Killer : Node {
        // Does not own the node. It is cleared after the kill so that later frames don't follow a
        // dead pointer.
        Node* victim = nullptr;
        void process(double) override {
            if (victim) {
                // remove_child hands over ownership, so the reset below destroys the node at once,
                // in the middle of the walk, where queue_free would have waited.
                auto owned = victim->parent()->remove_child(victim);
                owned.reset();
                victim = nullptr;
            }
        }
    };
    // Added before Later, so its process runs first and the victim is still to come in the walk.
    auto* killer = tree.root().emplace_child<Killer>();
    killer->victim = tree.root().emplace_child<Later>(&later_calls);
    tree.step();
    EXPECT_EQ(later_calls, 0);
}

TEST(SceneTree, PhysicsTicksFollowElapsedTimeWithCappedCatchUp) {
    SceneTree tree;
    tree.iteration(0.05);  // three ticks
    EXPECT_EQ(tree.physics_frame_count(), 3u);
    // Ten seconds would be hundreds of ticks; one iteration runs at most MAX_PHYSICS_STEPS of
    // them.
    tree.iteration(10.0);
    EXPECT_EQ(tree.physics_frame_count(), 3u + SceneTree::MAX_PHYSICS_STEPS);
}

// Two ticks sharing a frame see what two frames of one tick each see: what the first tick freed
// or deferred is done before the second starts, and the physics clock counts ticks alone. A call
// deferred outside the ticks still waits for the frame's end.
TEST(SceneTree, EachTickStartsAfterTheLastOnesDeferredCallsAndFrees) {
    struct Ticker : Node {
        std::vector<std::string>* log;
        int ticks = 0;
        explicit Ticker(std::vector<std::string>* l) : log(l) {}
        void process(double) override { log->push_back("process"); }
        void physics_process(double) override {
            ++ticks;
            const std::string n = std::to_string(ticks);
            // A child count of 1 means the victim is gone. It is read before this tick queues
            // anything.
            log->push_back("tick " + n + (tree()->root().child_count() == 1 ? " alone" : " with victim"));
            if (ticks == 1) {
                // n is copied because the call runs after this function has returned.
                tree()->call_deferred([this, n] { log->push_back("deferred " + n); });
                // queue_free only marks a node, so the count and the indices hold still during the
                // loop.
                for (std::size_t i = 0; i < tree()->root().child_count(); ++i)
                    if (tree()->root().child(i) != this) tree()->root().child(i)->queue_free();
            }
        }
    };
    // Runs the same two ticks first within one frame, then spread over two. What the second tick
    // sees must not differ.
    for (const int frames : {1, 2}) {
        SCOPED_TRACE(frames);
        SceneTree tree;
        std::vector<std::string> log;
        tree.root().emplace_child<Ticker>(&log);
        tree.root().emplace_child<Node>("victim");
        // Queued outside any tick, so it waits for the end of the first frame: after both ticks in
        // the one-frame run, but between them in the two-frame run.
        tree.call_deferred([&log] { log.push_back("deferred before"); });
        if (frames == 1) {
            tree.iteration(2 * SceneTree::PHYSICS_DT);
            EXPECT_EQ(log, (std::vector<std::string>{"tick 1 with victim", "deferred 1", "tick 2 alone", "process",
                                                     "deferred before"}));
        } else {
            tree.step(2);
            EXPECT_EQ(log, (std::vector<std::string>{"tick 1 with victim", "deferred 1", "process", "deferred before",
                                                     "tick 2 alone", "process"}));
        }
        EXPECT_EQ(tree.physics_frame_count(), 2u);
        EXPECT_DOUBLE_EQ(tree.physics_now(), 2 * SceneTree::PHYSICS_DT);
        // Two ticks are 33.3 ms, given as whole milliseconds.
        EXPECT_EQ(tree.physics_msec(), 33u);
    }
    // Frames of other lengths move the frame clock; the physics clock stays a count of ticks.
    SceneTree tree;
    // 7 * 0.0123 = 0.0861 s. Five ticks take about 0.083 s and a sixth would need 0.1 s, so the
    // rest is carried over.
    for (int i = 0; i < 7; ++i) tree.iteration(0.0123);
    EXPECT_NEAR(tree.now(), 7 * 0.0123, 1e-12);
    EXPECT_EQ(tree.physics_frame_count(), 5u);
    EXPECT_DOUBLE_EQ(tree.physics_now(), 5 * SceneTree::PHYSICS_DT);
}

TEST(SceneTree, SceneChangeHappensAfterTheFrame) {
    SceneTree tree;
    Node* first = tree.set_current_scene(std::make_unique<Node>("first"));
    // Watches the node without owning it. After the step the raw pointer may no longer be
    // followed, but the reference can still be asked.
    NodeRef<Node> first_ref(first);
    // Only queues the change: the current scene stays in place until the frame is over.
    tree.change_scene(std::make_unique<Node>("second"));
    EXPECT_EQ(tree.current_scene(), first);
    tree.step();
    EXPECT_FALSE(first_ref);
    ASSERT_NE(tree.current_scene(), nullptr);
    EXPECT_EQ(tree.current_scene()->name(), "second");
    // The new scene hangs directly under the root and is found by its own name.
    EXPECT_EQ(tree.root().get_node_or_null("/root/second"), tree.current_scene());
}

TEST(SceneTree, PausedTreeStopsPausableNodesOnly) {
    SceneTree tree;
    struct Counter : Node {
        int n = 0;
        void process(double) override { ++n; }
    };
    auto* pausable = tree.root().emplace_child<Counter>();
    auto* always = tree.root().emplace_child<Counter>();
    always->set_process_mode(ProcessMode::ALWAYS);
    tree.set_paused(true);
    // Frames still run while the tree is paused; what changes is which nodes they visit.
    tree.step(3);
    EXPECT_EQ(pausable->n, 0);
    EXPECT_EQ(always->n, 3);
}

TEST(SceneTree, AModeChangedDuringTheWalkHoldsForTheRestOfIt) {
    // The first child switches the second's branch, or the whole tree, mid-frame: the nodes
    // after it obey at once, inherited modes included.
    struct Counter : Node {
        int n = 0;
        void process(double) override { ++n; }
    };
    struct Switcher : Node {
        std::function<void()> act;
        void process(double) override { act(); }
    };
    struct Case {
        const char* what;
        std::function<void(SceneTree&, Node& branch)> act;
        int runs;  // of the counter under the branch in one frame
    } cases[] = {
        {"branch disabled", [](SceneTree&, Node& b) { b.set_process_mode(ProcessMode::DISABLED); }, 0},
        {"tree paused", [](SceneTree& t, Node&) { t.set_paused(true); }, 0},
        {"branch always, tree paused",
         [](SceneTree& t, Node& b) {
             // The counter has no mode of its own and inherits ALWAYS from the branch, so it still
             // runs once when the tree is paused.
             b.set_process_mode(ProcessMode::ALWAYS);
             t.set_paused(true);
         },
         1},
        {"counter moved under a disabled node",
         [](SceneTree& t, Node& b) {
             auto* off = t.root().emplace_child<Node>("Off");
             off->set_process_mode(ProcessMode::DISABLED);
             // The unique_ptr passes straight from one parent to the other, so the counter is
             // moved without being destroyed. Its inherited mode now comes from the disabled node.
             off->add_child(b.remove_child(b.children().front().get()));
         },
         0},
    };
    for (const Case& c : cases) {
        SceneTree tree;
        // Added first, so its process runs before the walk reaches the branch.
        auto* sw = tree.root().emplace_child<Switcher>();
        auto* branch = tree.root().emplace_child<Node>("Branch");
        auto* counter = branch->emplace_child<Counter>();
        sw->act = [&, act = c.act] { act(tree, *branch); sw->act = [] {}; };
        tree.step();
        EXPECT_EQ(counter->n, c.runs) << c.what;
    }
}

// The walks keep their lists of nodes between frames: after a first frame has built them, a
// change to the tree, made between frames or by a callback mid-frame, shows in the very next walk
// as if the tree were walked afresh, and a change made mid-frame leaves the walk under way as it was.
TEST(SceneTree, WalksFollowEveryChangeToTheTree) {
    struct Logger : Node {
        // Must be set before the node runs, as the callbacks write through it unchecked; make does
        // so before adding the node.
        std::string* log = nullptr;
        std::function<void(Logger&)> on_process;  // run once, on the next process call
        void process(double) override {
            *log += name() + " ";
            // The exchange empties on_process before the call, so the callback runs once and can
            // set a new one without it being wiped afterwards.
            if (on_process) std::exchange(on_process, nullptr)(*this);
        }
        // The prime mark tells a physics call from a process call in the shared log.
        void physics_process(double) override { *log += name() + "' "; }
    };
    // root: A, B (B1, B2), C; each frame logs one physics tick ("A' ...") then the frame ("A ...").
    struct Fixture {
        SceneTree tree;
        std::string log;
        Logger* a = nullptr;
        Logger* b = nullptr;
        Logger* b1 = nullptr;
        Logger* b2 = nullptr;
        Logger* c = nullptr;
        // Keeps a removed node alive, so those cases test removal alone and not destruction.
        std::unique_ptr<Node> held;
        Logger* make(Node& parent, const char* name) {
            auto n = std::make_unique<Logger>();
            n->set_name(name);
            n->log = &log;
            return parent.add_child(std::move(n));
        }
        Fixture() {
            a = make(tree.root(), "A");
            b = make(tree.root(), "B");
            b1 = make(*b, "B1");
            b2 = make(*b, "B2");
            c = make(tree.root(), "C");
        }
        // Clears the log first, so the string covers a single frame.
        std::string frame() {
            log.clear();
            tree.step();
            return log;
        }
    };
    const std::string all = "A' B' B1' B2' C' A B B1 B2 C ";
    // Mid-frame changes fall into two kinds. Removing, freeing or disabling a node takes effect at
    // once: B1 or B2 is skipped later in the same walk. Adding, moving or calling set_process
    // waits for the next walk: with C's process switched off by A, C still runs in that frame. A
    // physics tick comes before process, so what A does in process shows in the physics part one
    // frame later.
    struct Case {
        const char* what;
        std::function<void(Fixture&)> change;  // between the first and the second frame
        std::string second;                    // what the second frame logs
        std::string third;                     // and the third ("": the same)
        std::function<void(Fixture&)> then = [](Fixture&) {};  // before the third
    } cases[] = {
        {"nothing", [](Fixture&) {}, all, all},
        {"child added", [](Fixture& f) { f.make(*f.b, "B3"); }, "A' B' B1' B2' B3' C' A B B1 B2 B3 C ", ""},
        {"child added mid-frame runs from the next tick",
         [](Fixture& f) { f.a->on_process = [&f](Logger&) { f.make(*f.b, "B3"); }; }, all,
         "A' B' B1' B2' B3' C' A B B1 B2 B3 C "},
        {"child removed", [](Fixture& f) { f.held = f.b->remove_child(f.b1); }, "A' B' B2' C' A B B2 C ", ""},
        {"child removed mid-frame is not visited",
         [](Fixture& f) { f.a->on_process = [&f](Logger&) { f.held = f.b->remove_child(f.b1); }; },
         "A' B' B1' B2' C' A B B2 C ", "A' B' B2' C' A B B2 C "},
        {"child freed mid-frame",
         [](Fixture& f) { f.a->on_process = [&f](Logger&) { f.b2->queue_free(); }; }, "A' B' B1' B2' C' A B B1 C ",
         "A' B' B1' C' A B B1 C "},
        {"process off", [](Fixture& f) { f.b->set_process(false); }, "A' B' B1' B2' C' A B1 B2 C ", ""},
        {"physics off", [](Fixture& f) { f.c->set_physics_process(false); }, "A' B' B1' B2' A B B1 B2 C ", ""},
        {"process off then on again at its place",
         [](Fixture& f) {
             f.b1->set_process(false);
             // B1 was off when this frame's process walk began, so it is missing from the second
             // frame. In the third it is back between B and B2, not at the end.
             f.a->on_process = [&f](Logger&) { f.b1->set_process(true); };
         },
         "A' B' B1' B2' C' A B B2 C ", all},
        {"process off mid-frame holds from the next frame",
         [](Fixture& f) { f.a->on_process = [&f](Logger&) { f.c->set_process(false); }; }, all,
         "A' B' B1' B2' C' A B B1 B2 "},
        {"branch disabled", [](Fixture& f) { f.b->set_process_mode(ProcessMode::DISABLED); }, "A' C' A C ", ""},
        {"branch disabled, one child always",
         [](Fixture& f) {
             f.b->set_process_mode(ProcessMode::DISABLED);
             // B2's own mode wins over the one it would inherit, while B1 stays off with its
             // parent.
             f.b2->set_process_mode(ProcessMode::ALWAYS);
         },
         "A' B2' C' A B2 C ", ""},
        {"tree paused, branch always",
         [](Fixture& f) {
             f.b->set_process_mode(ProcessMode::ALWAYS);
             // A and C stop with the tree; B1 and B2 run on because they inherit from B.
             f.tree.set_paused(true);
         },
         "B' B1' B2' B B1 B2 ", ""},
        {"tree paused, then a child of the paused branch left to run",
         [](Fixture& f) {
             f.tree.set_paused(true);
             // Only B1 is given a mode that runs during a pause, so its parent B stays silent.
             f.b1->set_process_mode(ProcessMode::WHEN_PAUSED);
         },
         "B1' B1 ", ""},
        {"tree paused then unpaused", [](Fixture& f) { f.tree.set_paused(true); }, "", all,
         [](Fixture& f) { f.tree.set_paused(false); }},
        {"moved first", [](Fixture& f) { f.tree.root().move_child(f.c, 0); }, "C' A' B' B1' B2' C A B B1 B2 ", ""},
        {"children swapped", [](Fixture& f) { f.b->move_child(f.b2, 0); }, "A' B' B2' B1' C' A B B2 B1 C ", ""},
        {"moved mid-frame",
         [](Fixture& f) { f.a->on_process = [&f](Logger&) { f.tree.root().move_child(f.c, 0); }; }, all,
         "C' A' B' B1' B2' C A B B1 B2 "},
        {"reparented", [](Fixture& f) { f.c->add_child(f.b->remove_child(f.b1)); }, "A' B' B2' C' B1' A B B2 C B1 ",
         ""},
        {"reparented under a disabled node",
         [](Fixture& f) {
             // B1 takes its mode from the new parent, so both C and B1 disappear from the two
             // walks.
             f.c->set_process_mode(ProcessMode::DISABLED);
             f.c->add_child(f.b->remove_child(f.b1));
         },
         "A' B' B2' A B B2 ", ""},
        {"physics priority", [](Fixture& f) { f.b2->set_physics_priority(-1); }, "B2' A' B' B1' C' A B B1 B2 C ", ""},
    };
    // A fresh fixture for each case. The first frame builds the lists and confirms the starting
    // order; the two after it show what the change did. In the last case a physics priority of -1
    // moves B2 to the front of the physics walk and leaves the process order alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        EXPECT_EQ(f.frame(), all);
        c.change(f);
        EXPECT_EQ(f.frame(), c.second);
        c.then(f);
        // An empty third stands for a repeat of the second, so a third frame that logs nothing
        // can't be written this way. An empty second is taken literally, as in the paused case.
        EXPECT_EQ(f.frame(), c.third.empty() ? c.second : c.third);
    }
}

TEST(Node, MetaTagsConvertNumbersAndFallBackOnOtherTypes) {
    Node n;
    n.set_meta("spawn_floor_y", 412);
    n.set_meta("intro_drop", true);
    n.set_meta("label", "x");
    // Stored as an int and converted on reading.
    EXPECT_DOUBLE_EQ(n.get_meta<double>("spawn_floor_y"), 412.0);
    EXPECT_TRUE(n.get_meta<bool>("intro_drop"));
    EXPECT_EQ(n.get_meta<std::string>("label"), "x");
    // Text doesn't convert to a number, so the fallback comes back, just as for the missing key
    // below.
    EXPECT_EQ(n.get_meta<int>("label", -1), -1);
    EXPECT_EQ(n.get_meta<int>("missing", 7), 7);
}

TEST(Node, NodeRefTurnsNullWhenFreed) {
    SceneTree tree;
    auto* n = tree.root().emplace_child<Node2D>("a");
    NodeRef<Node2D> ref(n);
    // A reference to the derived type converts to one to the base, and both notice the same node
    // being freed.
    NodeRef<Node> base = ref;
    EXPECT_EQ(ref.get(), n);
    n->queue_free();
    tree.step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(base);
}

TEST(Node2D, GlobalTransformAndZComposeUpToCanvasLayer) {
    SceneTree tree;
    auto* parent = tree.root().emplace_child<Node2D>("p");
    parent->set_position({100, 0});
    parent->set_z_index(20);
    auto* child = parent->emplace_child<Node2D>("c");
    child->set_position({5, 5});
    child->set_z_index(3);
    EXPECT_EQ(child->global_position(), (Vec2{105, 5}));
    // Z adds up along the parents: 20 + 3.
    EXPECT_EQ(child->global_z_index(), 23);
    child->set_global_position({0, 0});
    // Setting the global position solves for the local one: 0 - 100 = -100.
    EXPECT_EQ(child->position(), (Vec2{-100, 0}));

    auto* layer = parent->emplace_child<CanvasLayer>("hud", 40);
    auto* hud_item = layer->emplace_child<Node2D>("item");
    hud_item->set_position({7, 7});
    // The parent's offset of 100 doesn't reach the item: a CanvasLayer starts a new coordinate
    // space even when nested under a Node2D.
    EXPECT_EQ(hud_item->global_position(), (Vec2{7, 7}));
}

}  // namespace
}  // namespace zorps

/*
 * Attaches a float driver to controls and runs a spinning logo as an overlay under the tree's
 * root. The float is a child of its control, while the spin outlives the node that asked for it.
 * `spin_out` clears a running spin before it adds its own, and its callback runs at most once,
 * also when no spin starts.
 */
#include "ui/brand_motion.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/random.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/texture_loader.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/label.hpp"
#include "ui/brand_float_driver.hpp"
#include "ui/brand_spin_overlay.hpp"

namespace zorps {

namespace {

// Overlays queued for deletion are skipped, so one that is on its way out does not count as
// running.
BrandSpinOverlay* live_overlay(SceneTree& tree) {
    for (const auto& child : tree.root().children())
        if (auto* o = dynamic_cast<BrandSpinOverlay*>(child.get());
            o && !o->is_queued_for_deletion() && o->name() == BrandMotion::SPIN_NAME)
            return o;
    return nullptr;
}

}  // namespace

void BrandMotion::attach_float(Control* target, double strength) {
    if (target == nullptr || target->is_queued_for_deletion()) return;
    // A second call changes nothing: the first driver stays, with its strength.
    for (const auto& child : target->children())
        if (child->name() == BrandFloatDriver::NAME) return;
    auto* driver = target->emplace_child<BrandFloatDriver>(*target, strength);
    // The driver may be freed before the deferred call runs, so the call holds a reference and not
    // the pointer.
    NodeRef<BrandFloatDriver> ref(driver);
    // Layout places the control at the end of this frame; the resting place is read after it.
    auto capture = [ref] {
        if (BrandFloatDriver* d = ref.get()) d->capture_base();
    };
    if (SceneTree* tree = target->tree()) tree->call_deferred(*driver, capture);
    else capture();
}

void BrandMotion::attach_text_float(Label* label, double strength) {
    if (label == nullptr || label->is_queued_for_deletion()) return;
    label->set_pivot_offset(label->size() * 0.5);
    // A label this narrow is taken as not laid out yet; its pivot is centred again at the first
    // resize.
    if (label->size().x < 8.0) {
        NodeRef<Label> ref(label);
        label->resized.connect_once(label->handle(), [ref] {
            if (Label* l = ref.get()) l->set_pivot_offset(l->size() * 0.5);
        });
    }
    // Text floats more gently: 1.0 becomes 0.85. The driver still applies its own limits, so 0.3
    // ends at 0.35.
    attach_float(label, 0.85 * strength);
}

bool BrandMotion::should_spin(double chance) { return default_random().randf() <= std::clamp(chance, 0.0, 1.0); }

// A 1280 by 720 view gives 302.4; a smaller side of 400 would give 168 and is raised to 180.
double BrandMotion::spin_logo_side(double visible_w, double visible_h) {
    const double smaller = std::min(std::floor(visible_w), std::floor(visible_h));
    return std::clamp(smaller * 0.42, 180.0, 420.0);
}

void BrandMotion::clear_spin(SceneTree& tree) {
    BrandSpinOverlay* overlay = live_overlay(tree);
    if (overlay == nullptr) return;
    // The callback is taken out first and run last. By then the overlay is renamed and queued, so
    // a callback that starts another spin does not find it.
    std::function<void()> done = overlay->take_completion();
    overlay->set_name(std::string(SPIN_NAME) + "Done");
    overlay->queue_free();
    if (done) done();
}

void BrandMotion::spin_out(Node* host, bool force, double chance, std::function<void()> on_done) {
    // The flag is shared by all copies of the callback and set before `on_done` runs, so a nested
    // call does nothing.
    auto fired = std::make_shared<bool>(false);
    std::function<void()> completion = [fired, on_done = std::move(on_done)] {
        if (*fired) return;
        *fired = true;
        if (on_done) on_done();
    };
    if (host == nullptr || host->is_queued_for_deletion()) return completion();
    // `force` skips only the draw; a missing host, tree or logo still ends the call early.
    if (!force && !should_spin(chance)) return completion();
    SceneTree* tree = host->tree();
    if (tree == nullptr || !resource_exists(LOGO_PATH)) return completion();
    std::shared_ptr<const Texture> logo = load_resource_texture(LOGO_PATH);
    if (!logo) return completion();
    // Reached only once the logo is loaded, so a failed load leaves a running spin alone. The old
    // spin's callback fires here, before the new overlay exists.
    clear_spin(*tree);
    tree->root().emplace_child<BrandSpinOverlay>(std::move(logo), std::move(completion));
}

}  // namespace zorps

/*
 * Recounts the tagged, visible objects every frame, but touches the label and the event only when
 * the number differs from the last one.
 */
#include "behaviours/LevelTagCount.h"

#include "behaviours/LevelOutcome.h"
#include "behaviours/LevelText.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiText.h"

namespace sb {

SB_REGISTER(LevelTagCount, Behaviour) {
    t.field("tag", &LevelTagCount::tag, "objects of this exact tag are counted")
        .field("label", &LevelTagCount::label, "shows the count (optional)")
        .field("format", &LevelTagCount::format, "label text; \"{}\" becomes the count")
        .field("onNoneLeft", &LevelTagCount::onNoneLeft,
               "raised once, when none is left after at least one was counted");
}

void LevelTagCount::onStart() {
    if (tag.empty()) fieldError("tag", "no tag is set: nothing is counted");
}

void LevelTagCount::onUpdate() {
    if (tag.empty() || noneLeft) return;
    if (LevelOutcome* o = LevelOutcome::of(scene()); o && o->decided) return;
    int n = 0;
    // Walks the scene without building a list, so a steady frame allocates nothing.
    scene().forEachObject(
        [&](SceneObject& o) {
            if (o.tag == tag && !o.isBeingDestroyed() && o.isVisible()) ++n;
        },
        false);
    // count starts at -1, so the first pass gets beyond this even when n is 0 and the label is
    // written; hadSome is then false and onNoneLeft is not raised.
    if (n == count) return;
    const bool hadSome = count > 0;
    count = n;
    if (UiText* t = label.get()) t->text = formatCount(format, count);
    if (count == 0 && hadSome) {
        // Ends the counting for good: objects of the tag that appear later are neither counted nor
        // shown.
        noneLeft = true;
        onNoneLeft.invoke();
    }
}

} // namespace sb

/*
 * Turns the pointer's distance from its press point into a length between 0 and 1, then switches
 * once to a second stage in which cloth and dragging take over. onUpdate() polls the input only
 * while wigStage holds; StartDipping() clears that flag and can be called from outside as well as
 * by the key. The drag and animation components are looked up in onStart(), so both methods rely
 * on it having run.
 */
#include "minigames/misc/hair/Quil_HairController.h"

#include "controls/DragMouseToMove.h"
#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/physics/ClothSim.h"

#include <algorithm>

namespace sb {

SB_REGISTER(Quil_HairController, Behaviour) {
    t.field("hairHolder", &Quil_HairController::hairHolder, "holds the hair; lifted when dipping starts")
        .field("hair", &Quil_HairController::hair, "the strands, each with a ClothSim switched on by dipping")
        .field("growStep", &Quil_HairController::growStep, between(0, 1),
               "length (0..1) between two onGrow calls; 0: never")
        .field("onGrow", &Quil_HairController::onGrow, "the length passed another growStep, either way (sound, haptic)")
        .op("StartDipping", &Quil_HairController::StartDipping)
        .check([](const Quil_HairController& c) -> std::string {
            // The first fault found is returned, and an empty entry is caught before getComponent
            // is called on it.
            if (!c.hairHolder) return "hairHolder is not set";
            for (size_t k = 0; k < c.hair.size(); ++k) {
                const SceneObject* strand = c.hair[k].get();
                if (!strand) return "hair entry " + std::to_string(k) + " is empty";
                if (!strand->getComponent<ClothSim>()) return "hair entry " + std::to_string(k) + " has no ClothSim";
            }
            return "";
        });
}

void Quil_HairController::onStart() {
    dragScript = Ref<DragMouseToMove>(object().getComponent<DragMouseToMove>());
    anim = Ref<AnimController>(object().getComponentInChildren<AnimController>(true));
}

void Quil_HairController::onUpdate() {
    if (!wigStage) return;
    const Input& in = input();
    // Each press sets a new origin, so the length is measured afresh and does not add to the one
    // left by the previous drag.
    if (in.pointerDown()) startMousePos = in.pointerPosition();
    if (in.pointerHeld()) {
        currentMousePos = in.pointerPosition();
        const float d = Vec3::distance(currentMousePos, startMousePos);
        // Integer half of the height: 1920 gives 960, so a drag of 240 pixels is a length of 0.25.
        // A height below 2 gives 0, which the next line catches before dividing.
        const int h = engine().screenSize().y > 0 ? int(engine().screenSize().y) / 2 : 0;
        offsetMousePos = h == 0 ? 0 : std::clamp(d / float(h), 0.0f, 1.0f);
        if (growStep > 0) {
            // Held to a count an int can hold, whatever tiny step the scene gives.
            const int steps = int(std::min(offsetMousePos / growStep, 1e6f));
            // Compares whole steps, so growing and shrinking both count. A frame that jumps from
            // step 2 to step 7 raises the event once, not five times.
            if (steps != growSteps_) {
                growSteps_ = steps;
                onGrow.invoke();
            }
        }
    }
    if (in.keyDown("Space")) StartDipping();
    if (AnimController* a = anim.get()) {
        // Called every frame, even with no drag, so the clip is set back to this point instead of
        // running on.
        a->play("Hair_Test_Length", -1, offsetMousePos);
    } else {
        fieldErrorOnce("anim", "no AnimController on the head or below; the length is not shown");
    }
}

void Quil_HairController::StartDipping() {
    if (dipStage) return;
    // Both flags change before the parts are touched: a missing part is logged and the others
    // still switch over, but a second call will not try again.
    wigStage = false;
    dipStage = true;
    if (AnimController* a = anim.get()) a->setEnabled(false);
    // An absolute local position, not an offset, so the holder ends at this height wherever it
    // stood before.
    if (SceneObject* holder = hairHolder.get()) holder->transform().setLocalPosition({0, 0.45f, 0});
    else fieldError("hairHolder", "missing; the hair is not lifted");
    for (size_t i = 0; i < hair.size(); ++i) {
        SceneObject* strand = hair[i].get();
        // The null test also lets the message below tell a missing strand from one without cloth.
        ClothSim* cloth = strand ? strand->getComponent<ClothSim>() : nullptr;
        if (cloth) cloth->setEnabled(true);
        else fieldError("hair", "entry " + std::to_string(i) + (strand ? " has no ClothSim" : " is missing"));
    }
    if (DragMouseToMove* drag = dragScript.get()) drag->setEnabled(true);
    else fieldError("dragScript", "no DragMouseToMove on the head; the head cannot be dragged");
}

} // namespace sb

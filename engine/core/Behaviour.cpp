#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace sb {

// The operations every behaviour has, for event bindings in scene data ("switch the
// item button off once the bombs are used up"). Registered by hand: "Behaviour" is
// the base of every type and never a component of its own (it has no create).
[[maybe_unused]] static const bool sbRegisteredBehaviour = [] {
    TypeInfo& info = TypeRegistry::add("Behaviour");
    info.ops.push_back({"SetEnabled", ArgKind::Bool, [](Reflected& o, const Arg& a) {
                            const bool* on = std::get_if<bool>(&a);
                            static_cast<Behaviour&>(o).setEnabled(on ? *on : false);
                        }});
    return true;
}();

SceneTransform& Behaviour::transform() const { return object().transform(); }
Scene& Behaviour::scene() const {
    Scene* s = object().scene();
    SB_ASSERT(s, "a behaviour reaches for its scene while its object belongs to none");
    return *s;
}
Engine& Behaviour::engine() const { return scene().engine(); }
Time& Behaviour::time() const { return engine().time(); }
Input& Behaviour::input() const { return engine().input(); }

void Behaviour::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    Scene* s = object_ ? object_->scene() : nullptr;
    if (!s || !s->running() || object_->isTemplate() || !object_->isVisible()) return;
    if (on) {
        s->bringUp(*this);
    } else if (enableCalled_) {
        setEnableCalled(false);
        onDisable();
    }
}

void Behaviour::setEnableCalled(bool on) {
    enableCalled_ = on;
    if (object_ && object_->scene()) object_->scene()->updateCalls(*this);
}

void Behaviour::markStarted() {
    started_ = true;
    if (object_ && object_->scene()) object_->scene()->updateCalls(*this);
}

void Behaviour::dropFromList(CallKind kind) {
    if (object_ && object_->scene()) object_->scene()->calls(kind).remove(*this);
}

bool Behaviour::isEnabledAndVisible() const { return enabled_ && object_ && object_->isVisible(); }

bool Behaviour::isBeingDestroyed() const { return object_ && object_->isBeingDestroyed(); }

TaskHandle Behaviour::startSequence(Task task) {
    Engine& e = engine();
    return e.scheduler().start(*this, std::move(task), e.time().time, e.time().frameCount);
}

void Behaviour::stopAllSequences() {
    if (object_ && object_->scene() && object_->scene()->hasEngine()) engine().scheduler().stopAll(*this);
}

void Behaviour::invoke(std::string_view op, float delay) {
    const OpInfo* info = typeInfo() ? typeInfo()->findOp(op) : nullptr;
    if (!info) {
        Log::error("delayed call: " + std::string(typeName()) + " on \"" + object_->path() + "\" has no operation \"" +
                   std::string(op) + "\"");
        return;
    }
    engine().scheduler().schedule(*this, *info, engine().time().time + double(delay));
}

void Behaviour::cancelInvokes() { engine().scheduler().cancelAll(*this); }

std::string_view Behaviour::typeName() const { return typeInfo() ? std::string_view(typeInfo()->name) : "Behaviour"; }

void Behaviour::fieldError(std::string_view field, std::string_view reason) const {
    std::string sceneName = object_ && object_->scene() ? object_->scene()->name() : "?";
    std::string objectPath = object_ ? object_->path() : "?";
    Log::error("scene \"" + sceneName + "\", object \"" + objectPath + "\", " + std::string(typeName()) + "." +
               std::string(field) + ": " + std::string(reason));
}

bool Behaviour::fieldErrorOnce(std::string_view field, std::string_view reason) const {
    for (const std::string& f : reportedFields_)
        if (f == field) return false;
    reportedFields_.emplace_back(field);
    fieldError(field, reason);
    return true;
}

} // namespace sb

#include "engine/render/ClothView.h"

#include "engine/physics/ClothSim.h"
#include "engine/render/MeshFilterRef.h"

namespace sb {

SB_REGISTER(ClothView, Behaviour) {
    t.check([](const ClothView& v) -> std::string {
        if (!v.object().getComponent<ClothSim>() || !v.object().getComponent<MeshFilterRef>())
            return "needs a ClothSim and a MeshFilterRef on its object";
        return "";
    });
}

void ClothView::onLateUpdate() {
    if (!looked_) {
        looked_ = true;
        cloth_ = Ref<ClothSim>(object().getComponent<ClothSim>());
        filter_ = Ref<MeshFilterRef>(object().getComponent<MeshFilterRef>());
        if (!cloth_ || !filter_)
            fieldError("cloth", "needs a ClothSim and a MeshFilterRef on its object; nothing shown");
    }
    ClothSim* cloth = cloth_.get();
    MeshFilterRef* filter = filter_.get();
    if (!cloth || !filter || cloth->particleCount() == 0) return;
    if (!shown_) {
        filter->setMesh(cloth->mesh());
        shown_ = true;
    }
    MeshData& m = filter->editMesh();
    if (m.positions.size() != cloth->mesh().positions.size()) {
        // The cloth was given a new mesh.
        m = cloth->mesh();
    }
    cloth->vertexPositions(m.positions);
    // Normals only matter to a frame that is drawn: the drawing makes them (from
    // the moved triangles) when it uploads the mesh, and a run that draws nothing
    // never does.
    m.normals.clear();
}

} // namespace sb

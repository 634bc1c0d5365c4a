// Shows the ClothSim on its object through the MeshFilterRef beside it: once
// the cloth has particles, the holder gets the cloth's mesh, and after every
// frame's per-frame calls its vertices follow the particles (normals are made
// again from the moved triangles by the drawing, only when a frame is drawn). The
// holder's storage is reused, so a steady frame allocates nothing. Without a cloth or a holder on the object it logs
// one error line and does nothing.
//
// Scene data: {"type": "ClothView"} next to ClothSim, MeshFilterRef and RendererRef.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class ClothSim;
class MeshFilterRef;

class ClothView : public Behaviour {
public:
    // Late per-frame call: copies the particle positions into the shown mesh.
    void onLateUpdate() override;

private:
    Ref<ClothSim> cloth_;
    Ref<MeshFilterRef> filter_;
    bool looked_ = false; // the components have been looked up
    bool shown_ = false;  // the holder shows the cloth's mesh
};

} // namespace sb

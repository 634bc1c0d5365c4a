// The browser's navigation back end: Recast, Detour and DetourCrowd as the
// compiled module of the npm package @recast-navigation/wasm. That module has
// its own heap; the game's C++ reaches it only through the functions below,
// which copy numbers between the two heaps and keep the module's objects in a
// table of small integer handles.
//
// Linked into the game with --pre-js. The module is an ES module that
// initialises asynchronously, so it is loaded before main() runs: a run
// dependency holds the game's start until it is ready. It is looked for
// beside the game's own script (Module.locateFile can point elsewhere), or
// handed over ready-made as Module.recastNavigation (a module object or the
// promise of one). The module's classes are read as plain properties, so
// the game must not be linked with --closure 1.

Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  var name = 'recast-navigation.wasm-compat.js';
  addRunDependency('recast-navigation');
  var ready = Module['recastNavigation'];
  if (!ready) {
    var url = locateFile(name);
    if (ENVIRONMENT_IS_NODE && !/^[a-z]+:/.test(url)) url = require('url').pathToFileURL(url).href;
    ready = import(url).then(function (m) { return m.default(); });
  }
  Promise.resolve(ready).then(function (R) {
    sbNav.init(R);
    removeRunDependency('recast-navigation');
  }, function (e) {
    abort('navigation module ' + name + ' did not load: ' + e);
  });
});

var sbNav = {
  R: null,
  recast: null,
  builder: null,
  objects: [null], // handle 0 is "none"
  freeHandles: [],

  init: function (R) {
    sbNav.R = R;
    sbNav.recast = new R.Recast();
    sbNav.builder = new R.DetourNavMeshBuilder();
    // The C++ side reads agent and path states as Detour's own numbers.
    var expected = [[R.DT_CROWDAGENT_STATE_WALKING, 1], [R.DT_CROWDAGENT_TARGET_FAILED, 1],
      [R.DT_CROWDAGENT_TARGET_VALID, 2], [R.DT_CROWDAGENT_TARGET_REQUESTING, 3],
      [R.DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE, 4], [R.DT_CROWDAGENT_TARGET_WAITING_FOR_PATH, 5],
      [R.DT_STRAIGHTPATH_END, 2]];
    expected.forEach(function (e) {
      if (e[0] !== e[1]) abort('navigation module has unexpected Detour constants');
    });
  },

  put: function (o) {
    var h = sbNav.freeHandles.length ? sbNav.freeHandles.pop() : sbNav.objects.length;
    sbNav.objects[h] = o;
    return h;
  },
  take: function (h) {
    var o = sbNav.objects[h];
    sbNav.objects[h] = null;
    if (o) sbNav.freeHandles.push(h);
    return o;
  },

  // A module array of `count` elements holding a copy of `heap` from element `first`.
  floats: function (first, count) {
    var a = new sbNav.R.FloatArray();
    a.resize(count);
    sbNav.R.HEAPF32.set(HEAPF32.subarray(first, first + count), a.getDataPointer() >> 2);
    return a;
  },
  ints: function (first, count) {
    var a = new sbNav.R.IntArray();
    a.resize(count);
    sbNav.R.HEAP32.set(HEAP32.subarray(first, first + count), a.getDataPointer() >> 2);
    return a;
  },
  vec: function (p) { return [HEAPF32[p >> 2], HEAPF32[(p >> 2) + 1], HEAPF32[(p >> 2) + 2]]; },

  // --- Mesh build ---------------------------------------------------------
  //
  // cfg (floats): bmin xyz, bmax xyz, cs, ch, walkableSlopeAngle,
  // walkableHeight, walkableClimb, walkableRadius, maxEdgeLen,
  // maxSimplificationError, minRegionArea, mergeRegionArea, maxVertsPerPoly,
  // detailSampleDist, detailSampleMaxError, width, height, agentHeight,
  // agentRadius, agentMaxClimb.
  // blockers (floats): per blocker its corner count n, low, high, then n x,z pairs.
  // Returns a mesh handle, or 0 with the reason written to `error`.
  build: function (verts, nv, tris, nt, walkable, blockers, blockerFloats, cfgPtr, error, errorSize) {
    var R = sbNav.R, rc = sbNav.recast;
    var c = Array.prototype.slice.call(HEAPF32.subarray(cfgPtr >> 2, (cfgPtr >> 2) + 24));
    var bmin = c.slice(0, 3), bmax = c.slice(3, 6), cs = c[6], ch = c[7];
    var slope = c[8], wHeight = c[9], wClimb = c[10], wRadius = c[11];
    var last = '';
    var impl = new R.RecastBuildContextJsImpl();
    impl.resetLog = function () {};
    impl.log = function (category, msg, len) {
      if (category !== R.RC_LOG_PROGRESS) last = R.UTF8ToString(msg, len);
    };
    impl.resetTimers = function () {};
    impl.startTimer = function () {};
    impl.stopTimer = function () {};
    impl.getAccumulatedTime = function () { return 0; };
    var ctx = new R.RecastBuildContext(impl);
    var owned = [], hf = null, chf = null, cset = null, pmesh = null, dmesh = null;
    var fail = function (what) {
      if (last) what += ' (' + last + ')';
      stringToUTF8(what, error, errorSize);
      return 0;
    };
    var result = 0;
    try {
      result = (function () {
      var av = sbNav.floats(verts >> 2, nv * 3), at = sbNav.ints(tris >> 2, nt * 3);
      var areas = new R.UnsignedCharArray();
      owned.push(av, at, areas);
      areas.resize(nt);
      R.HEAPU8.fill(0, areas.getDataPointer(), areas.getDataPointer() + nt);
      hf = rc.allocHeightfield();
      if (!rc.createHeightfield(ctx, hf, c[19], c[20], bmin, bmax, cs, ch))
        return fail('out of memory for the height field');
      rc.markWalkableTriangles(ctx, slope, av, nv, at, nt, areas);
      var ap = areas.getDataPointer();
      for (var i = 0; i < nt; ++i) if (!HEAPU8[walkable + i]) R.HEAPU8[ap + i] = 0;
      if (!rc.rasterizeTriangles(ctx, av, nv, at, areas, nt, hf, wClimb))
        return fail('rasterising the triangles failed');
      rc.filterLowHangingWalkableObstacles(ctx, wClimb, hf);
      rc.filterLedgeSpans(ctx, wHeight, wClimb, hf);
      rc.filterWalkableLowHeightSpans(ctx, wHeight, hf);

      chf = rc.allocCompactHeightfield();
      if (!rc.buildCompactHeightfield(ctx, wHeight, wClimb, hf, chf))
        return fail('building the compact height field failed');
      rc.freeHeightfield(hf);
      hf = null;
      for (var b = blockers >> 2, end = b + blockerFloats; b < end;) {
        var n = HEAPF32[b], outline = [];
        for (var k = 0; k < n; ++k) outline.push(HEAPF32[b + 3 + 2 * k], 0, HEAPF32[b + 4 + 2 * k]);
        var ao = new R.FloatArray();
        owned.push(ao);
        ao.copy(outline, outline.length);
        rc.markConvexPolyArea(ctx, ao, n, HEAPF32[b + 1], HEAPF32[b + 2], 0, chf);
        b += 3 + 2 * n;
      }
      if (!rc.erodeWalkableArea(ctx, wRadius, chf)) return fail('eroding the walkable area failed');
      if (!rc.buildDistanceField(ctx, chf)) return fail('building the distance field failed');
      if (!rc.buildRegions(ctx, chf, 0, c[14], c[15])) return fail('building regions failed');

      cset = rc.allocContourSet();
      if (!rc.buildContours(ctx, chf, c[13], c[12], cset, R.RC_CONTOUR_TESS_WALL_EDGES))
        return fail('tracing contours failed');
      pmesh = rc.allocPolyMesh();
      if (!rc.buildPolyMesh(ctx, cset, c[16], pmesh)) return fail('building polygons failed');
      if (pmesh.get_npolys() === 0) return fail('no walkable surface');
      dmesh = rc.allocPolyMeshDetail();
      if (!rc.buildPolyMeshDetail(ctx, pmesh, chf, c[17], c[18], dmesh))
        return fail('building the height detail failed');
      for (var p = 0; p < pmesh.get_npolys(); ++p) pmesh.set_flags(p, pmesh.get_areas(p) === 0 ? 0 : 1);

      var params = new R.dtNavMeshCreateParams();
      owned.push(params);
      sbNav.builder.setPolyMeshCreateParams(params, pmesh);
      sbNav.builder.setPolyMeshDetailCreateParams(params, dmesh);
      params.set_walkableHeight(c[21]);
      params.set_walkableRadius(c[22]);
      params.set_walkableClimb(c[23]);
      for (var j = 0; j < 3; ++j) {
        params.set_bmin(j, pmesh.get_bmin(j));
        params.set_bmax(j, pmesh.get_bmax(j));
      }
      params.set_cs(cs);
      params.set_ch(ch);
      params.set_buildBvTree(true);
      var data = sbNav.builder.createNavMeshData(params);
      if (!data.get_success()) return fail('packing the navigation data failed (too many vertices?)');
      var navMesh = new R.NavMesh();
      if (!navMesh.initSolo(data.get_navMeshData())) {
        navMesh.destroy();
        return fail('Detour refused the navigation data');
      }
      var query = new R.NavMeshQuery();
      if (sbNav.failed(query.init(navMesh, 2048))) {
        query.destroy();
        navMesh.destroy();
        return fail('Detour refused the navigation data');
      }
      var filter = new R.dtQueryFilter();
      filter.setIncludeFlags(1);
      filter.setExcludeFlags(0);
      return sbNav.put({navMesh: navMesh, query: query, filter: filter});
      })();
    } catch (e) {
      // Out of memory inside the module, say: a failed build like any other.
      result = fail('the navigation module gave up: ' + e);
    }
    if (hf) rc.freeHeightfield(hf);
    if (chf) rc.freeCompactHeightfield(chf);
    if (cset) rc.freeContourSet(cset);
    if (pmesh) rc.freePolyMesh(pmesh);
    if (dmesh) rc.freePolyMeshDetail(dmesh);
    owned.forEach(function (o) { R.destroy(o); });
    R.destroy(ctx);
    R.destroy(impl);
    return result;
  },

  // Writes the island of every polygon (-1 filled in by the caller first) and
  // the bounds of the polygons' corners to `bounds`; returns the polygon count.
  // With `islands` 0 only counts.
  describe: function (h, islands, bounds) {
    var m = sbNav.objects[h], tile = m.navMesh.getTile(0), header = tile.get_header();
    var count = header.get_polyCount();
    if (!islands) return count;
    for (var v = 0; v < header.get_vertCount(); ++v)
      for (var i = 0; i < 3; ++i) {
        var x = tile.get_verts(v * 3 + i);
        if (v === 0 || x < HEAPF32[(bounds >> 2) + i]) HEAPF32[(bounds >> 2) + i] = x;
        if (v === 0 || x > HEAPF32[(bounds >> 2) + 3 + i]) HEAPF32[(bounds >> 2) + 3 + i] = x;
      }
    var base = islands >> 2, island = 0, nullLink = 0xffffffff;
    for (var seed = 0; seed < count; ++seed) {
      if (HEAP32[base + seed] >= 0) continue;
      HEAP32[base + seed] = island;
      var open = [seed];
      while (open.length) {
        var p = open.pop();
        for (var l = tile.get_polys(p).get_firstLink() >>> 0; l !== nullLink; ) {
          var link = tile.get_links(l), ref = link.get_ref() >>> 0;
          l = link.get_next() >>> 0;
          if (!ref) continue;
          var n = sbNav.polyIndex(m, ref);
          if (n < 0 || n >= count || HEAP32[base + n] >= 0) continue;
          HEAP32[base + n] = island;
          open.push(n);
        }
      }
      ++island;
    }
    return island;
  },

  freeMesh: function (h) {
    var m = sbNav.take(h);
    if (!m) return;
    sbNav.R.destroy(m.filter);
    m.query.destroy();
    m.navMesh.destroy();
  },

  // --- Mesh queries -------------------------------------------------------

  scratch: null,
  scratchFor: function () {
    if (!sbNav.scratch) {
      var R = sbNav.R;
      sbNav.scratch = {ref: new R.UnsignedIntRef(), point: new R.Vec3(), over: new R.BoolRef(),
        height: new R.FloatRef(), count: new R.IntRef(), path: new R.UnsignedIntArray(),
        straight: new R.FloatArray(), visited: new R.UnsignedIntArray(), hit: new R.dtRaycastHit(),
        status: new R.Detour(), salt: new R.UnsignedIntRef(), tile: new R.UnsignedIntRef(),
        poly: new R.UnsignedIntRef(), flags: new R.UnsignedCharArray(), refs: new R.UnsignedIntArray()};
      sbNav.scratch.path.resize(256);
      sbNav.scratch.straight.resize(256 * 3);
      sbNav.scratch.visited.resize(16);
      sbNav.scratch.flags.resize(256);
      sbNav.scratch.refs.resize(256);
    }
    return sbNav.scratch;
  },
  failed: function (status) { return sbNav.scratchFor().status.statusFailed(status); },
  // The index in its tile of polygon `ref` of mesh `m`.
  polyIndex: function (m, ref) {
    var s = sbNav.scratchFor();
    m.navMesh.decodePolyId(ref, s.salt, s.tile, s.poly);
    return s.poly.get_value();
  },

  // The polygon nearest `at` within the half box `extents`; writes the point
  // on it and the polygon's index in the tile. 0 when there is none.
  nearest: function (h, at, extents, out, index) {
    var m = sbNav.objects[h], s = sbNav.scratchFor();
    s.ref.set_value(0);
    if (sbNav.failed(m.query.findNearestPoly(sbNav.vec(at), sbNav.vec(extents), m.filter, s.ref, s.point, s.over)))
      return 0;
    var ref = s.ref.get_value() >>> 0;
    if (!ref) return 0;
    HEAPF32[out >> 2] = s.point.get_x();
    HEAPF32[(out >> 2) + 1] = s.point.get_y();
    HEAPF32[(out >> 2) + 2] = s.point.get_z();
    if (index) HEAP32[index >> 2] = sbNav.polyIndex(m, ref);
    return ref;
  },

  // Slides from `from` (on polygon `ref`) towards `to` along the surface, as
  // a walker would: never through a wall. Writes where it ends, on the mesh.
  slide: function (h, ref, from, to, out) {
    var m = sbNav.objects[h], s = sbNav.scratchFor();
    var start = sbNav.vec(from);
    if (sbNav.failed(m.query.moveAlongSurface(ref, start, sbNav.vec(to), m.filter, s.point, s.visited, 16))) return 0;
    var result = [s.point.get_x(), s.point.get_y(), s.point.get_z()];
    var visited = s.visited.get_size();
    var last = visited > 0 ? s.visited.get(visited - 1) >>> 0 : ref;
    s.height.set_value(start[1]);
    m.query.getPolyHeight(last, result, s.height);
    HEAPF32[out >> 2] = result[0];
    HEAPF32[(out >> 2) + 1] = s.height.get_value();
    HEAPF32[(out >> 2) + 2] = result[2];
    return 1;
  },

  // Length of the shortest walk from `from` (on `fromRef`) to `to` (on `toRef`);
  // -1 when no path is found.
  pathLength: function (h, fromRef, from, toRef, to) {
    var m = sbNav.objects[h], s = sbNav.scratchFor();
    var a = sbNav.vec(from), b = sbNav.vec(to);
    if (sbNav.failed(m.query.findPath(fromRef, toRef, a, b, m.filter, s.path, 256))) return -1;
    if (s.path.get_size() === 0) return -1;
    s.count.set_value(0);
    if (sbNav.failed(m.query.findStraightPath(a, b, s.path, s.straight, s.flags, s.refs, s.count, 256, 0))) return -1;
    var n = s.count.get_value();
    if (n === 0) return -1;
    var length = 0, px = s.straight.get(0), py = s.straight.get(1), pz = s.straight.get(2);
    for (var i = 1; i < n; ++i) {
      var x = s.straight.get(i * 3), y = s.straight.get(i * 3 + 1), z = s.straight.get(i * 3 + 2);
      length += Math.hypot(x - px, y - py, z - pz);
      px = x; py = y; pz = z;
    }
    return length + Math.hypot(b[0] - px, b[1] - py, b[2] - pz);
  },

  raycast: function (h, ref, from, to) {
    var m = sbNav.objects[h], s = sbNav.scratchFor();
    s.hit.set_maxPath(0);
    s.hit.set_pathCount(0);
    s.hit.set_t(0);
    if (sbNav.failed(m.query.raycast(ref, sbNav.vec(from), sbNav.vec(to), m.filter, 0, s.hit, 0))) return -1;
    return s.hit.get_t();
  },

  // --- Crowd --------------------------------------------------------------

  // `avoidance` (floats): per avoidance level adaptiveDivs, adaptiveRings, adaptiveDepth.
  createCrowd: function (h, maxAgents, maxRadius, avoidance, levels, velBias) {
    var R = sbNav.R, m = sbNav.objects[h];
    var crowd = new R.Detour().allocCrowd();
    if (!crowd.init(maxAgents, maxRadius, m.navMesh.getNavMesh())) {
      new R.Detour().freeCrowd(crowd);
      return 0;
    }
    for (var i = 0; i < levels; ++i) {
      var p = crowd.getObstacleAvoidanceParams(0), q = new R.dtObstacleAvoidanceParams();
      q.set_velBias(velBias);
      q.set_weightDesVel(p.get_weightDesVel());
      q.set_weightCurVel(p.get_weightCurVel());
      q.set_weightSide(p.get_weightSide());
      q.set_weightToi(p.get_weightToi());
      q.set_horizTime(p.get_horizTime());
      q.set_gridSize(p.get_gridSize());
      q.set_adaptiveDivs(HEAPF32[(avoidance >> 2) + i * 3]);
      q.set_adaptiveRings(HEAPF32[(avoidance >> 2) + i * 3 + 1]);
      q.set_adaptiveDepth(HEAPF32[(avoidance >> 2) + i * 3 + 2]);
      crowd.setObstacleAvoidanceParams(i, q);
      R.destroy(q);
    }
    return sbNav.put({crowd: crowd, mesh: m, params: new R.dtCrowdAgentParams()});
  },

  freeCrowd: function (c) {
    var w = sbNav.take(c);
    if (!w) return;
    sbNav.R.destroy(w.params);
    new sbNav.R.Detour().freeCrowd(w.crowd);
  },

  // params (floats): radius, height, maxAcceleration, maxSpeed,
  // collisionQueryRange, pathOptimizationRange, separationWeight.
  agentParams: function (w, params, flags, avoidanceType) {
    var p = w.params, f = params >> 2;
    p.set_radius(HEAPF32[f]);
    p.set_height(HEAPF32[f + 1]);
    p.set_maxAcceleration(HEAPF32[f + 2]);
    p.set_maxSpeed(HEAPF32[f + 3]);
    p.set_collisionQueryRange(HEAPF32[f + 4]);
    p.set_pathOptimizationRange(HEAPF32[f + 5]);
    p.set_separationWeight(HEAPF32[f + 6]);
    p.set_updateFlags(flags);
    p.set_obstacleAvoidanceType(avoidanceType);
    p.set_queryFilterType(0);
    return p;
  },
  addAgent: function (c, at, params, flags, avoidanceType) {
    var w = sbNav.objects[c];
    return w.crowd.addAgent(sbNav.vec(at), sbNav.agentParams(w, params, flags, avoidanceType));
  },
  updateAgent: function (c, idx, params, flags, avoidanceType) {
    var w = sbNav.objects[c];
    w.crowd.updateAgentParameters(idx, sbNav.agentParams(w, params, flags, avoidanceType));
  },
  removeAgent: function (c, idx) { sbNav.objects[c].crowd.removeAgent(idx); },
  moveTarget: function (c, idx, ref, at) {
    return sbNav.objects[c].crowd.requestMoveTarget(idx, ref, sbNav.vec(at)) ? 1 : 0;
  },
  // Drops the move target; with `stop` also the agent's speed, at once.
  resetTarget: function (c, idx, stop) {
    var crowd = sbNav.objects[c].crowd;
    crowd.resetMoveTarget(idx);
    if (!stop) return;
    var ag = crowd.getEditableAgent(idx);
    for (var i = 0; i < 3; ++i) {
      ag.set_vel(i, 0);
      ag.set_nvel(i, 0);
      ag.set_dvel(i, 0);
    }
  },
  setAgentPosition: function (c, idx, at) {
    var ag = sbNav.objects[c].crowd.getEditableAgent(idx), p = at >> 2;
    for (var i = 0; i < 3; ++i) ag.set_npos(i, HEAPF32[p + i]);
  },
  update: function (c, dt) { sbNav.objects[c].crowd.update(dt, null); },

  // Copies what the C++ side reads of an agent into `out` (32-bit words):
  // npos, vel, dvel, 4 corners, ncorners, state, targetState, targetRef,
  // 4 corner flags.
  readAgent: function (c, idx, out) {
    var ag = sbNav.objects[c].crowd.getAgent(idx), f = out >> 2, i;
    for (i = 0; i < 3; ++i) {
      HEAPF32[f + i] = ag.get_npos(i);
      HEAPF32[f + 3 + i] = ag.get_vel(i);
      HEAPF32[f + 6 + i] = ag.get_dvel(i);
    }
    var n = ag.get_ncorners();
    for (i = 0; i < n * 3; ++i) HEAPF32[f + 9 + i] = ag.get_cornerVerts(i);
    HEAP32[f + 21] = n;
    HEAP32[f + 22] = ag.get_state();
    HEAP32[f + 23] = ag.get_targetState();
    HEAPU32[f + 24] = ag.get_targetRef() >>> 0;
    for (i = 0; i < n; ++i) HEAP32[f + 25 + i] = ag.get_cornerFlags(i);
  },
};

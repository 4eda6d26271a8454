// Zantrel: checks a level each time it is saved, with the game's own level
// checker, and puts what it finds in Tiled's console and Issues list. An
// issue naming an object selects that object when it is activated.
//
// The checker is the first of these that runs: zantrel-level-check on the
// PATH (the installed game), /usr/games/zantrel-level-check, or the
// level_check of a build folder beside the project (build-test, build).

var zantrelCheck = (function () {
  function candidates() {
    var list = ["zantrel-level-check", "/usr/games/zantrel-level-check"];
    if (tiled.projectFilePath) {
      var dir = tiled.projectFilePath.replace(/[^\/]*$/, "");
      list.push(dir + "../build-test/level_check", dir + "../build/level_check");
    }
    return list;
  }

  // Runs the checker on `file`; its exit status and output lines, or null
  // when no checker could be started.
  function run(file) {
    var all = candidates();
    for (var i = 0; i < all.length; ++i) {
      var p = new Process();
      var status;
      try {
        status = p.exec(all[i], [file], false);
      } catch (e) {
        continue;
      }
      // Not started (no such program): try the next one.
      if (status < 0) continue;
      var out = (p.readStdOut() + "\n" + p.readStdErr()).split("\n");
      return { status: status, lines: out, checker: all[i] };
    }
    return null;
  }

  function objectById(map, id) {
    for (var l = 0; l < map.layerCount; ++l) {
      var found = inLayer(map.layerAt(l), id);
      if (found) return found;
    }
    return null;
  }
  function inLayer(layer, id) {
    if (layer.isObjectLayer) {
      for (var o = 0; o < layer.objects.length; ++o) if (layer.objects[o].id === id) return layer.objects[o];
    } else if (layer.isGroupLayer) {
      for (var c = 0; c < layer.layerCount; ++c) {
        var found = inLayer(layer.layerAt(c), id);
        if (found) return found;
      }
    }
    return null;
  }

  // One finding: told as an error (the level will not play as drawn), with
  // the object it names selected on activation.
  function report(map, line) {
    var m = /\(object (\d+)\)|^object (\d+) /.exec(line);
    var obj = m ? objectById(map, Number(m[1] || m[2])) : null;
    var text = "Zantrel: " + line;
    if (obj) {
      tiled.error(text, function () {
        tiled.activeAsset = map;
        map.selectedObjects = [obj];
      });
    } else {
      tiled.error(text, function () { tiled.activeAsset = map; });
    }
    return text;
  }

  function check(asset) {
    if (!asset || !asset.isTileMap || !asset.fileName) return [];
    var r = run(asset.fileName);
    if (!r) {
      var none = "Zantrel: no level checker found (install the game, or build level_check beside the project)";
      tiled.warn(none, function () {});
      return [none];
    }
    var said = [];
    for (var i = 0; i < r.lines.length; ++i) {
      var line = r.lines[i];
      // The checker's findings are the indented lines under "FILE: FAILED".
      var f = /^\s{2,}(\S.*)$/.exec(line);
      if (f) said.push(report(asset, f[1]));
    }
    if (said.length === 0 && r.status === 0) {
      var ok = "Zantrel: " + asset.fileName + ": ok";
      tiled.log(ok);
      said.push(ok);
    } else if (said.length === 0) {
      said.push(report(asset, "the checker failed (status " + r.status + ")"));
    }
    return said;
  }

  var self = { check: check, last: [] };
  tiled.assetSaved.connect(function (asset) {
    self.last = check(asset);
  });
  return self;
})();

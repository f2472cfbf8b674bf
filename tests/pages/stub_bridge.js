// A stand-in for the program's bridge.js: the global `Tessaron` answering from a fixture
// and recording what the page does. The test writes `__FIXTURES` (case name -> fixture)
// and `__LANGUAGES` (language name -> the AllTexts JSON of its file) ahead of this script;
// the page's case is its folder and file name plus its query ("Views/Analysis.htm?error");
// the query "?bare" gives the page no objects. Unless its fixture has one, every page gets a
// "Language" of English, or of the language its query names with "lang=" (which the case
// leaves out: "Views/QuickStart.htm?lang=Francais" is the case of "Views/QuickStart.htm").
//
// Fixture objects: {"$type": "Collection", "items": [[name, value], ...]} (value a scalar or
// an object); {"$type": "Table", "name", "columns": [{name, caption, unit, displayUnit,
// decimals, values, valid, date, type ("LONG" for whole numbers)}], "properties": collection}
// (a column may give "stored", its values in its storage unit, in place of "values": it then
// answers them in any unit of UNIT_FACTORS, as the program converts); {"$type": "DataSession",
// "tables": [...], "info": collection}; {"$type": "Object", "props": {...}, "indexed":
// {member: [values] or {key: value}}, "methods": {member: result}}. {"$ref": name} is a
// copy of the fixture's "shared"[name]. A member the object lacks rejects, as the program's
// bridge does.
"use strict";

(() => {
  const log = [];
  const errors = [];
  window.__log = log;
  window.__errors = errors;
  window.__answer = undefined;
  window.addEventListener("error", (e) => errors.push(String(e.message || e)));
  window.addEventListener("unhandledrejection",
                          (e) => errors.push("unhandled: " + (e.reason && e.reason.message || e.reason)));

  const parts = location.pathname.split("/");
  const query = new URLSearchParams(location.search);
  const language = query.get("lang") || "English";
  query.delete("lang");
  const rest = query.toString().replace(/=(&|$)/g, "$1");
  const key = parts.slice(-2).join("/") + (rest ? "?" + rest : "");
  const all = window.__FIXTURES || {};
  // "?bare" gives the page no objects at all.
  const fixture = location.search === "?bare" ? { objects: {} }
                                              : all[key] || all[parts.slice(-2).join("/")] || { objects: {} };
  const shared = Object.assign({}, all.$shared || {}, fixture.shared || {});

  const copy = (v) => JSON.parse(JSON.stringify(v));
  function resolve(v) {
    if (Array.isArray(v)) return v.map(resolve);
    if (v && typeof v === "object") {
      if ("$ref" in v) {
        if (!(v.$ref in shared)) throw new Error("fixture lacks " + v.$ref);
        return resolve(copy(shared[v.$ref]));
      }
      const out = {};
      for (const [k, x] of Object.entries(v)) out[k] = resolve(x);
      return out;
    }
    return v;
  }
  const objects = resolve(fixture.objects || {});
  const languages = window.__LANGUAGES || {};
  if (location.search !== "?bare" && !("Language" in objects) && language in languages) {
    objects.Language = {
      $type: "Object",
      props: {
        AllTexts: languages[language], Current: language,
        Choices: { $type: "Collection", items: Object.keys(languages).map((n) => ["", n]) },
      },
    };
  }
  const creatable = resolve(fixture.create || {});

  const isObject = (v) => v && typeof v === "object" && "$type" in v;
  // Units per SI unit of the units the fixtures use, as the program's unit manager has them.
  const UNIT_FACTORS = { "m": 1, "ft": 1 / 0.3048, "m/s": 1, "ft/s": 1 / 0.3048, "m2": 1,
                         "ft2": 1 / 0.3048 ** 2, "m^3/s": 1, "cms": 1, "cfs": 1 / 0.3048 ** 3, "s": 1 };
  const unitObject = (name) => ({ $type: "Object", props: { Name: name, Factor: UNIT_FACTORS[name] ?? 1 } });
  // The values of a column in `unit` ("" its storage unit).
  function valuesIn(def, unit) {
    if (!def.stored) return def.values.slice();
    const from = def.unit || "";
    const to = unit === "" ? from : unit;
    if (to !== from && !(to in UNIT_FACTORS && from in UNIT_FACTORS)) throw new Error("no conversion into " + to);
    const scale = to === from ? 1 : UNIT_FACTORS[to] / UNIT_FACTORS[from];
    return def.stored.map((v) => v * scale);
  }
  const fail = (text) => Promise.reject(new Error(text));
  const same = (a, b) => String(a).toLowerCase() === String(b).toLowerCase();

  // ---- the behaviour of each kind of fixture object ----
  function collectionFind(c, k) {
    if (typeof k === "number") return k >= 0 && k < c.items.length ? k : -1;
    return c.items.findIndex((it) => same(it[0], k));
  }
  const kinds = {
    Collection: {
      Count: (c) => c.items.length,
      Item: (c, k) => { const i = collectionFind(c, k); return i < 0 ? null : c.items[i][1]; },
      GetValue: (c, k, d) => {
        const i = collectionFind(c, k);
        if (i >= 0) return c.items[i][1];
        if (typeof k === "string") c.items.push([k, d]);
        return d;
      },
      Exists: (c, k) => collectionFind(c, k) >= 0,
      IsCollection: (c, k) => { const i = collectionFind(c, k); return i >= 0 && isObject(c.items[i][1]); },
      Name: (c, i) => (c.items[i] || [""])[0],
      Child: (c, k) => {
        const i = collectionFind(c, k);
        return i >= 0 && isObject(c.items[i][1]) ? c.items[i][1] : null;
      },
      GetOrAddChild: (c, n) => {
        const i = n === "" ? -1 : collectionFind(c, n);
        if (i >= 0 && isObject(c.items[i][1])) return c.items[i][1];
        const child = { $type: "Collection", items: [] };
        c.items.push([n, child]);
        return child;
      },
      Add: (c, n, v) => { c.items.push([n, v]); return null; },
      Remove: (c, k) => { const i = collectionFind(c, k); if (i >= 0) c.items.splice(i, 1); return null; },
      Clear: (c) => { c.items.length = 0; return null; },
      Clone: (c) => copy(c),
      $put: {
        // By name the first value of that name in place, else a new value; by index the item.
        Item: (c, k, v) => {
          if (typeof k === "number") {
            if (k < 0 || k >= c.items.length) throw new Error("no item " + k);
            c.items[k][1] = v;
            return;
          }
          const i = c.items.findIndex((it) => same(it[0], k) && !isObject(it[1]));
          if (i >= 0 && k !== "") c.items[i][1] = v;
          else c.items.push([k, v]);
        },
      },
    },
    Table: {
      Name: (t) => t.name || "",
      Count: (t) => (t.columns[0] ? (t.columns[0].values || t.columns[0].stored).length : 0),
      ColumnCount: (t) => t.columns.length,
      Item: (t, k) => {
        const c = typeof k === "number" ? t.columns[k] : t.columns.find((x) => same(x.name, k));
        return c ? column(c) : null;
      },
      IndexOf: (t, n) => t.columns.findIndex((x) => same(x.name, n)),
      Properties: (t) => (t.properties = t.properties || { $type: "Collection", items: [] }),
    },
    Column: {
      Name: (c) => c.def.name,
      Caption: (c) => c.def.caption || "",
      Decimals: (c) => (c.def.decimals === undefined ? 3 : c.def.decimals),
      DisplayUnit: (c) => (c.def.displayUnit ? unitObject(c.def.displayUnit) : null),
      Unit: (c) => unitObject(c.def.unit || ""),
      Count: (c) => c.def.values.length,
      Value: (c, r) => (c.def.date ? { $date: c.def.values[r] } : c.def.values[r]),
      Valid: (c, r) => !c.def.valid || c.def.valid[r] !== false,
      // As the program: whole numbers for a "LONG" column, else the column's decimals.
      Text: (c, r) => (c.def.type === "LONG" ? String(c.def.values[r])
                                             : Number(c.def.values[r]).toFixed(c.def.decimals ?? 3)),
      GetValues: (c, unit) => {
        if (!c.def.stored && unit !== "" && unit !== (c.def.displayUnit || c.def.unit || "")) {
          throw new Error("values asked in " + unit);
        }
        return { $array: valuesIn(c.def, unit),
                 $valid: c.def.values.map((_, r) => !c.def.valid || c.def.valid[r] !== false) };
      },
      Properties: (c) => (c.def.properties = c.def.properties || { $type: "Collection", items: [] }),
      $put: {
        Decimals: (c, v) => { c.def.decimals = v; },
        DisplayUnitName: (c, v) => { c.def.displayUnit = v; },
        Caption: (c, v) => { c.def.caption = v; },
      },
    },
    DataSession: {
      Count: (s) => s.tables.length,
      Item: (s, k) => (typeof k === "number" ? s.tables[k] : s.tables.find((t) => same(t.name, k))) || null,
      Info: (s) => (s.info = s.info || { $type: "Collection", items: [] }),
    },
  };
  const columnObjects = new WeakMap();
  function column(def) {
    // Stored values are shown in the display unit.
    if (def.stored && !def.values) def.values = valuesIn(def, def.displayUnit || "");
    if (!columnObjects.has(def)) columnObjects.set(def, { $type: "Column", def });
    return columnObjects.get(def);
  }

  function generic(o, member, args) {
    if (o.indexed && member in o.indexed) {
      const table = o.indexed[member];
      if (!args.length) throw new Error(member + " needs an index");
      const v = table[args[0]];
      return v === undefined ? null : v;
    }
    if (o.methods && member in o.methods) {
      const m = o.methods[member];
      return m && typeof m === "object" && "$byArgs" in m ? (m.$byArgs[JSON.stringify(args)] ?? m.$default ?? null) : m;
    }
    if (o.props && member in o.props) return o.props[member];
    throw new Error("Unknown name: " + member);
  }

  function invoke(o, member, args) {
    const kind = kinds[o.$type];
    if (kind && member in kind && member !== "$put") return kind[member](o, ...args);
    if (o.$type === "Object") return generic(o, member, args);
    throw new Error("Unknown name: " + member);
  }

  function putMember(o, member, args) {
    if (!args.length) throw new Error("a property put takes a value");
    const kind = kinds[o.$type];
    if (kind && kind.$put && member in kind.$put) return kind.$put[member](o, ...args);
    if (o.$type === "Object") {
      const value = args[args.length - 1];
      // An indexed put (index, value): only the members a fixture lists as indexed.
      if (args.length === 2 && o.indexed && member in o.indexed) {
        o.indexed[member][args[0]] = value;
        return;
      }
      if (args.length === 1 && o.props && member in o.props) {
        o.props[member] = value;
        return;
      }
    }
    throw new Error("Unknown name: " + member);
  }

  // ---- proxies ----
  const proxies = new WeakMap();
  function wrap(v, path) {
    if (Array.isArray(v)) return v.map((x, i) => wrap(x, path + "[" + i + "]"));
    if (!isObject(v)) return v === undefined ? null : v;
    if (!proxies.has(v)) proxies.set(v, proxy(() => v, path));
    return proxies.get(v);
  }
  // An argument as the program would see it: a proxy back to its object.
  const unwrap = (a) => (a && a.__target ? a.__target() : a);
  const label = (a) => (a && a.__path ? "@" + a.__path : a);

  // Members a test made fail: "path.member" -> the error's text (window.__fail).
  const failing = {};
  window.__fail = (path, member, text) => { failing[path + "." + member] = text; };

  function proxy(target, path) {
    const act = (op, member, args) => {
      let o;
      try {
        o = target();
      } catch (e) {
        return fail(e.message);
      }
      log.push({ object: path, op, member, args: args.map(label) });
      if ((path + "." + member) in failing) return fail(failing[path + "." + member]);
      try {
        const plain = args.map(unwrap);
        const r = op === "put" ? putMember(o, member, plain) : invoke(o, member, plain);
        return Promise.resolve(op === "put" ? undefined : wrap(r, path + "." + member));
      } catch (e) {
        return fail(e.message);
      }
    };
    return {
      __path: path,
      __target: target,
      get: (member, ...args) => (args.length ? fail("a property get takes no arguments")
                                             : act("get", member, args)),
      put: (member, ...args) => act("put", member, args),
      call: (member, ...args) => act("call", member, args),
    };
  }

  // The state of a page object now, for a test to compare with what it was.
  window.__dump = (name) => JSON.parse(JSON.stringify(objects[name] === undefined ? null : objects[name]));

  const handlers = [];
  window.__fire = (path, event, ...args) => {
    for (const h of handlers) if (h.path === path && h.event === event) h.fn(...args);
  };

  window.Tessaron = {
    object(name) {
      return proxy(() => {
        if (!(name in objects) || objects[name] === null) throw new Error("no object " + name);
        return objects[name];
      }, name);
    },
    create(progId) {
      log.push({ object: "Tessaron", op: "create", member: progId, args: [] });
      if (!(progId in creatable)) return fail("cannot create " + progId);
      return Promise.resolve(wrap(creatable[progId], progId));
    },
    on(p, event, fn) {
      const h = { path: p.__path, event, fn };
      handlers.push(h);
      return () => handlers.splice(handlers.indexOf(h), 1);
    },
    chartUrl: (p, w, h) => `data:image/gif;base64,R0lGODlhAQABAAAAACw=#${p.__path}?w=${w}&h=${h}`,
    chartClick(p, x, y, button) {
      log.push({ object: p.__path, op: "chartClick", member: "", args: [x, y, button] });
      return Promise.resolve(null);
    },
    siteImageUrl: (index) => `data:image/gif;base64,R0lGODlhAQABAAAAACw=#site-image-${index}`,
    answer(value) {
      log.push({ object: "Tessaron", op: "answer", member: "", args: [value] });
      window.__answer = value;
    },
  };
})();

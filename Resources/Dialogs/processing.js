// The rules by which a source's working table is made from its raw table, kept under
// "Processing" of the source's information: "TransformValue"/<column> (Quadratic, Slope,
// Offset: value = Offset + Slope·x + Quadratic·x², in the column's storage unit; days for
// "Time") and "ScreenValue"/<column> ("LowerThan", "GreaterThan" with "Threshold", and
// "Between" with "Lower" and "Upper", in the unit the column is shown in; for "Time" each
// threshold is a date collection of "Year" ... "Second"). The transform and screen dialogs
// read and write them; the command rebuilds the table when they answer TRUE.
"use strict";

const Processing = (() => {
  const DATE_PARTS = ["Year", "Month", "Day", "Hour", "Minute", "Second"];

  // The column of the dialog: its name, units and whether it holds times.
  async function column() {
    const c = Page.obj("Column");
    const [name, display, storage] = await Promise.all([c.get("Name"), c.get("DisplayUnit"), c.get("Unit")]);
    const storageUnit = await storage.get("Name");
    const shownUnit = display ? await display.get("Name") : storageUnit;
    return { name, storageUnit, shownUnit, time: name.toLowerCase() === "time" };
  }

  // The rule child "Processing"/`kind`/<column name>, or null when there is none.
  async function rule(kind, name) {
    const info = await Page.obj("SourceDataSession").get("Info");
    return Page.child(await Page.child(await Page.child(info, "Processing"), kind), name);
  }

  // The rule child, made when missing (only when something is to be written).
  async function makeRule(kind, name) {
    const info = await Page.obj("SourceDataSession").get("Info");
    const processing = await info.call("GetOrAddChild", "Processing");
    return (await processing.call("GetOrAddChild", kind)).call("GetOrAddChild", name);
  }

  // A date collection as "YYYY-MM-DD HH:MM:SS".
  async function dateOf(collection) {
    const v = await Promise.all(DATE_PARTS.map((k) => Page.value(collection, k, 0)));
    const p = (n, w = 2) => String(Math.trunc(Number(n))).padStart(w, "0");
    return `${p(v[0], 4)}-${p(v[1])}-${p(v[2])} ${p(v[3])}:${p(v[4])}:${p(v[5])}`;
  }

  // Writes a date text into a date collection; throws when it is no date.
  async function writeDate(collection, text) {
    const days = Page.parseDate(text);
    if (isNaN(days)) throw new Error(`"${text}" is not a date (YYYY-MM-DD HH:MM:SS)`);
    const [date, time] = Page.dateText(days).split(" ");
    const parts = [...date.split("-"), ...time.split(":")].map(Number);
    for (const [i, k] of DATE_PARTS.entries()) await Page.setValue(collection, k, parts[i]);
  }

  // The screen rules of the column in `host`, each switched on or off, with OK writing the
  // rules switched on or changed and removing those switched off.
  async function screenDialog(host) {
    const col = await column();
    Page.$("column").textContent = col.name;
    Page.$("unit").textContent = col.time ? "" : col.shownUnit;
    const existing = await rule("ScreenValue", col.name);
    const kinds = [["LowerThan", "Values at or below", ["Threshold"]],
                   ["GreaterThan", "Values at or above", ["Threshold"]],
                   ["Between", "Values from ... to", ["Lower", "Upper"]]];
    const parts = [];
    for (const [kind, label, keys] of kinds) {
      const present = existing ? await existing.call("Exists", kind) : false;
      const stored = present && (await existing.call("IsCollection", kind)) ? await existing.call("Child", kind) : null;
      const fields = [];
      for (const key of keys) {
        // A time threshold is a date collection: itself for one bound, a child for Between.
        let shown;
        if (col.time) {
          const dates = kind === "Between" ? await Page.child(stored, key) : stored;
          shown = dates ? await dateOf(dates) : "";
        } else {
          shown = String(await Page.value(stored, key, 0));
        }
        const input = Page.el("input", { id: `${kind}-${key}`, size: col.time ? 19 : 10 });
        input.value = shown;
        fields.push({ key, input, shown });
      }
      const on = Page.el("input", { type: "checkbox", id: "use-" + kind, checked: present });
      parts.push({ kind, present, on, fields });
      host.append(Page.el("div", { class: "rule" }, on, Page.el("label", { for: on.id, text: " " + label + " " }),
          fields.map((f, i) => [i ? " and " : "", f.input])));
    }
    Page.dialog(async () => {
      // Read everything first so that a bad value writes nothing.
      const writes = [];
      for (const p of parts) {
        if (!p.on.checked) continue;
        for (const f of p.fields) {
          if (p.present && f.input.value === f.shown) continue;
          if (col.time) {
            if (isNaN(Page.parseDate(f.input.value))) {
              throw Page.refuse(f.input, `"${f.input.value}" is not a date (YYYY-MM-DD HH:MM:SS)`);
            }
          } else {
            Page.fieldNumber(f.input, `"${f.input.value}"`);
          }
          writes.push([p.kind, f]);
        }
      }
      const removals = parts.filter((p) => p.present && !p.on.checked).map((p) => p.kind);
      if (!writes.length && !removals.length) return;
      const target = await makeRule("ScreenValue", col.name);
      for (const kind of removals) await target.call("Remove", kind);
      for (const [kind, f] of writes) {
        if (col.time) {
          const dates = await target.call("GetOrAddChild", kind);
          await writeDate(kind === "Between" ? await dates.call("GetOrAddChild", f.key) : dates, f.input.value);
        } else {
          await Page.setValue(await target.call("GetOrAddChild", kind), f.key, Page.readNumber(f.input.value));
        }
      }
    });
  }

  // The transform of the column: `fields` ([{key, label, scale}]) of the rule, each shown
  // as its stored value / scale (1 when absent); OK writes the changed ones, making the rule
  // only when something changed.
  async function transformDialog(host, fields) {
    const col = await column();
    Page.$("column").textContent = col.name;
    Page.$("unit").textContent = col.time ? "" : col.storageUnit;
    const existing = await rule("TransformValue", col.name);
    const defaults = { Quadratic: 0, Slope: 1, Offset: 0 };
    const inputs = [];
    for (const f of fields) {
      const stored = Number(await Page.value(existing, f.key, defaults[f.key]));
      const input = Page.el("input", { id: "field-" + f.key, size: 12 });
      input.value = String(stored / (f.scale || 1));
      inputs.push({ f, input, shown: input.value });
      host.append(Page.el("div", { class: "field" },
          Page.el("label", { for: input.id, text: f.label + " " }), input));
    }
    Page.dialog(async () => {
      const changes = [];
      for (const { f, input, shown } of inputs) {
        if (input.value === shown) continue;
        const v = Page.fieldNumber(input, f.label);
        changes.push([f.key, v * (f.scale || 1)]);
      }
      if (!changes.length) return;
      const target = await makeRule("TransformValue", col.name);
      for (const [k, v] of changes) await Page.setValue(target, k, v);
    });
    return col;
  }

  return { column, screenDialog, transformDialog };
})();

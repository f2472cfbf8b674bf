// What every page of the program shares: reading its script objects through the bridge,
// running commands, formatting numbers and dates, and building tables. Pages load bridge.js
// first, then this script.
"use strict";

const Page = (() => {
  const obj = (name) => Tessaron.object(name);

  // The element of `id`; pages name their parts by id.
  const $ = (id) => document.getElementById(id);

  // A new element with attributes (on* as listeners) and children (texts or elements).
  function el(tag, attrs, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs || {})) {
      if (v === undefined || v === null || v === false) continue;
      if (k.startsWith("on")) e.addEventListener(k.slice(2), v);
      else if (k === "text") e.textContent = v;
      else e.setAttribute(k, v === true ? "" : v);
    }
    for (const c of children.flat(Infinity)) {
      if (c !== null && c !== undefined) e.append(c instanceof Node ? c : String(c));
    }
    return e;
  }

  // Shows a failure in the page's status line, never throwing further. A page without one
  // gets it at its top, under its heading; the style keeps a failure in view while the page
  // scrolls.
  function report(error) {
    const text = error && error.message ? error.message : String(error);
    let status = $("status");
    if (!status) {
      status = el("p", { id: "status", class: "status" });
      const heading = document.body.querySelector("h1");
      if (heading) heading.after(status);
      else document.body.prepend(status);
    }
    status.textContent = text;
    status.classList.add("error");
  }

  // Runs an async step, showing its failure (and clearing an earlier one).
  async function guard(step) {
    const status = $("status");
    if (status && status.classList.contains("error")) {
      status.textContent = "";
      status.classList.remove("error");
    }
    try {
      return await step();
    } catch (e) {
      report(e);
      return undefined;
    }
  }

  // Runs a command of the command router with its parameters (each a value).
  async function run(command, ...params) {
    const commander = await obj("Application").get("Commander");
    return commander.call("Execute", command, ...params.map((p) => (p === undefined ? "" : p)));
  }

  // A listener that runs a command and shows its failure.
  const command = (name, ...params) => () => guard(() => run(name, ...params));

  // ---- language texts ----
  // The language file's texts as "Language" gives them ({Texts, Messages, Warnings, Errors},
  // each key -> text), read at the page's start and by reloadTexts; null without them, when
  // every text is its English fallback.
  let texts = null;
  const own = (o, k) => o !== null && typeof o === "object" && Object.prototype.hasOwnProperty.call(o, k);

  // `t` with every "%1", then "%2", then "%3" replaced by its parameter ("" for none), each
  // pass over the result of the one before, as the program fills its messages.
  const fill = (t, p) => [1, 2, 3].reduce(
      (s, i) => s.split("%" + i).join(p[i - 1] === undefined || p[i - 1] === null ? "" : String(p[i - 1])),
      String(t));

  // The plain text of `key`, else `fallback`.
  const text = (key, fallback) => (texts && own(texts.Texts, key) ? texts.Texts[key] : fallback);

  // The message text of `key` (from "Messages", "Warnings" or "Errors", the first that has
  // it), else `fallback`, with "%1" to "%3" filled by the parameters.
  function message(key, fallback, ...p) {
    const section = texts && ["Messages", "Warnings", "Errors"].find((s) => own(texts[s], key));
    return fill(section ? texts[section][key] : fallback, p);
  }

  // The English each element was written with, the fallback of every later language.
  const english = new WeakMap();
  const written = (e, what, now) => {
    if (!english.has(e)) english.set(e, {});
    const kept = english.get(e);
    if (!own(kept, what)) kept[what] = now;
    return kept[what];
  };
  // Replaces the content of every [data-text] element of `root` by its key's text, and the
  // attributes of [data-text-title] and [data-text-placeholder].
  function applyTexts(root = document) {
    for (const e of root.querySelectorAll("[data-text]")) {
      e.textContent = text(e.dataset.text, written(e, "text", e.textContent));
    }
    for (const attr of ["title", "placeholder"]) {
      for (const e of root.querySelectorAll(`[data-text-${attr}]`)) {
        e.setAttribute(attr, text(e.getAttribute(`data-text-${attr}`), written(e, attr, e.getAttribute(attr) || "")));
      }
    }
  }

  // Reads the texts again (after a language change) and applies them to the document.
  async function reloadTexts() {
    try {
      texts = JSON.parse(await obj("Language").get("AllTexts"));
    } catch (e) {
      texts = null;  // no texts offered: the page keeps its English
    }
    applyTexts();
  }

  // ---- values ----
  const isDate = (v) => v !== null && typeof v === "object" && "$date" in v;
  const pad = (n, w = 2) => String(n).padStart(w, "0");

  // An automation date (days since 1899-12-30) as "YYYY-MM-DD HH:MM:SS".
  function dateText(days) {
    if (isDate(days)) days = days.$date;
    if (typeof days !== "number" || !isFinite(days)) return "";
    const ms = Math.round((days - 25569) * 86400) * 1000;
    const d = new Date(ms);
    return `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())} ` +
           `${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:${pad(d.getUTCSeconds())}`;
  }

  // "YYYY-MM-DD HH:MM:SS" (or a prefix of it) as an automation date; NaN when unreadable.
  function parseDate(text) {
    const m = /^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$/
        .exec(text || "");
    if (!m) return NaN;
    const [y, mo, d, h, mi, s] = m.slice(1).map((x) => Number(x || 0));
    const ms = Date.UTC(y, mo - 1, d, h, mi, s);
    const back = new Date(ms);
    if (back.getUTCMonth() !== mo - 1 || back.getUTCDate() !== d || h > 23 || mi > 59 || s > 59) {
      return NaN;
    }
    return ms / 86400000 + 25569;
  }

  // A number with `decimals` digits after the point; text and empty values as they are.
  function num(v, decimals) {
    if (isDate(v)) return dateText(v);
    if (typeof v !== "number") return v === null || v === undefined ? "" : String(v);
    if (!isFinite(v)) return String(v);
    return v.toFixed(Math.max(0, Math.min(20, decimals === undefined ? 3 : decimals)));
  }

  // A number typed by the user ('.' as the point); NaN when it is none.
  function readNumber(text) {
    const t = String(text).trim();
    return /^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(t) ? Number(t) : NaN;
  }

  // Marks `input` as refused with `message` beside it and answers the Error to throw, so
  // that the form writes nothing; the mark goes when the field is edited.
  function refuse(input, message) {
    if (input) {
      let note = input.nextElementSibling;
      if (!note || !note.classList.contains("refusal")) {
        note = el("span", { class: "refusal error" });
        input.after(note);
        input.addEventListener("input", () => { note.textContent = ""; input.classList.remove("refused"); });
      }
      note.textContent = message;
      input.classList.add("refused");
      input.focus();
    }
    return new Error(message);
  }

  // The number typed into `input`; throws, marking the field, when it holds none (a decimal
  // comma told as such: the program reads a point).
  function fieldNumber(input, label) {
    const v = readNumber(input.value);
    if (!isNaN(v)) return v;
    const comma = !isNaN(readNumber(String(input.value).replace(",", ".")));
    throw refuse(input, comma ? message("DecimalPointExpected", '%1: write the decimal point as "."', label)
                              : message("NotANumber", "%1 is not a number", label));
  }

  // ---- collections ----
  // A collection's items in order: {name, value, child} (child: a proxy or null).
  async function items(collection) {
    const count = await collection.get("Count");
    const out = [];
    for (let i = 0; i < count; ++i) {
      const [name, isChild] = await Promise.all(
          [collection.call("Name", i), collection.call("IsCollection", i)]);
      if (isChild) out.push({ name, value: null, child: await collection.call("Child", i) });
      else out.push({ name, value: await collection.call("Item", i), child: null });
    }
    return out;
  }

  // The value at `key`, or `fallback` when there is none (nothing is added): one call, a
  // missing item reading as empty.
  async function value(collection, key, fallback) {
    if (!collection) return fallback;
    const v = await collection.call("Item", key);
    return v === null ? fallback : v;
  }

  // The child at `key`, or null.
  async function child(collection, key) {
    if (!collection) return null;
    return (await collection.call("IsCollection", key)) ? collection.call("Child", key) : null;
  }

  // Writes the value of the name `key`: the first value of that name in place, else a new
  // value at the end.
  async function setValue(collection, key, v) {
    await collection.put("Item", key, v);
  }

  // The "Parameters" entries of an information summary: [{key, name, column, text}].
  async function summary(information) {
    const parameters = await child(information, "Parameters");
    if (!parameters) return [];
    const out = [];
    for (const entry of await items(parameters)) {
      if (!entry.child) continue;
      const e = entry.child;
      const name = await value(e, "Name", entry.name);
      const column = await value(e, "Column", "");
      let text = await value(e, "Value", null);
      if (text === null) {
        const unit = await value(e, "Unit", "");
        const min = await value(e, "Min", 0), max = await value(e, "Max", 0);
        text = message("ValueRange", "%1 to %2", num(min), num(max)) + (unit ? " " + unit : "");
      }
      out.push({ key: entry.name, name, column, text: String(text) });
    }
    return out;
  }

  // The messages the last check left for step `step` in the step status (the page object
  // "Feedback"), in order: {text: the message's text (errorText), command: the command line
  // that fixes it, or ""}.
  async function stepMessages(feedback, step) {
    const messages = [];
    const status = await child(feedback, step);
    if (!status) return messages;
    for (const entry of await items(status)) {
      if (!entry.child) continue;
      const m = {};
      for (const it of await items(entry.child)) m[it.name] = it.value;
      messages.push({ text: errorText(m), command: m.Command || "" });
    }
    return messages;
  }

  // A definition list of a summary's entries.
  function summaryList(entries) {
    return el("dl", { class: "summary" },
              entries.map((e) => [el("dt", { text: e.name }), el("dd", { text: e.text })]));
  }

  // ---- tables ----
  // The columns of a sample table, each read whole in its display unit:
  // [{name, caption (the user's name for it, else its caption), unit, decimals, date, values,
  // valid}]. Each step asks for every column at once, so that the program answers them in one
  // reply.
  async function columns(table) {
    if (!table) return [];
    const [count, rows] = await Promise.all([table.get("ColumnCount"), table.get("Count")]);
    const proxies = await Promise.all(Array.from({ length: count }, (_, i) => table.call("Item", i)));
    const facts = await Promise.all(proxies.map((column) => Promise.all([
      column.get("Name"), column.get("Caption"), column.get("Decimals"),
      column.get("DisplayUnit"), column.get("Unit"), column.get("Properties"),
    ])));
    const more = await Promise.all(proxies.map((column, i) => {
      const [, , , display, storage, properties] = facts[i];
      return Promise.all([
        // The name the user gave the column in the program's "Columns" settings, if any.
        value(properties, "UserName", ""),
        (display || storage).get("Name"),
        rows > 0 ? column.call("Value", 0) : null,
        // A column of whole numbers ("LONG") presents its values without a point.
        rows > 0 ? column.call("Text", 0) : "",
      ]);
    }));
    const arrays = await Promise.all(proxies.map((column, i) =>
      column.call("GetValues", facts[i][3] ? more[i][1] : "")));
    return proxies.map((column, i) => {
      const [name, caption, decimals] = facts[i];
      const [userName, unit, first, firstText] = more[i];
      const date = rows > 0 && isDate(first);
      const whole = rows > 0 && !date && /^[-+]?\d+$/.test(firstText);
      const array = arrays[i];
      return {
        name, caption: String(userName) || caption, unit, decimals: whole ? 0 : decimals, date,
        proxy: column, values: array ? array.$array : [], valid: array ? array.$valid : [],
      };
    });
  }

  // The text of row `r` of a column read by `columns`.
  function cell(column, r) {
    if (column.valid && column.valid[r] === false) return "";
    const v = column.values[r];
    return column.date ? dateText(v) : num(v, column.decimals);
  }

  // A table element of rows [first, first + count) of the columns.
  function tableOf(cols, first = 0, count = Infinity) {
    const rows = cols.length ? cols[0].values.length : 0;
    const last = Math.min(rows, first + count);
    const head = el("tr", {}, cols.map((c) => el("th", {},
        c.caption || c.name, c.unit && !c.date ? el("br") : null,
        c.unit && !c.date ? el("span", { class: "unit", text: c.unit }) : null)));
    const body = [];
    for (let r = first; r < last; ++r) {
      body.push(el("tr", {}, cols.map((c) => el("td", {
        class: c.valid && c.valid[r] === false ? "invalid" : null, text: cell(c, r),
      }))));
    }
    return el("table", { class: "data" }, el("thead", {}, head), el("tbody", {}, body));
  }

  // A paged table in `host`: `size` rows a page, with previous and next buttons.
  function pagedTable(host, cols, size = 100) {
    const rows = cols.length ? cols[0].values.length : 0;
    let first = 0;
    const draw = () => {
      host.replaceChildren(
          el("div", { class: "pager", hidden: rows <= size },
             el("button", { id: host.id + "-prev", disabled: first === 0,
                            onclick: () => { first = Math.max(0, first - size); draw(); } },
                text("Previous", "Previous")),
             el("span", { class: "rows",
                          text: rows ? message("RowsOfTotal", "Rows %1 to %2 of %3", first + 1,
                                               Math.min(rows, first + size), rows)
                                     : text("NoRows", "No rows") }),
             el("button", { id: host.id + "-next", disabled: first + size >= rows,
                            onclick: () => { first += size; draw(); } },
                text("Next", "Next"))),
          tableOf(cols, first, size));
    };
    draw();
  }

  // The working table 0 of a data session, or null.
  async function firstTable(session) {
    if (!session) return null;
    return (await session.get("Count")) > 0 ? session.call("Item", 0) : null;
  }

  // ---- a data page's sources ----
  // Lists the sources of the data page `name` in `host`: caption, file, use, group and the
  // information summary, with the source commands. `details` adds the details command.
  async function sources(name, host, { details = false } = {}) {
    const page = obj(name);
    const count = await page.get("SourceCount");
    host.replaceChildren();
    if (!count) {
      host.append(el("p", { class: "empty", text: text("NoDataYet", "No data yet.") }));
      return;
    }
    const rows = [];
    for (let i = 0; i < count; ++i) {
      const [caption, file, use, group, information, session] = await Promise.all([
        page.call("SourceCaption", i), page.call("SourceFileName", i), page.call("UseSource", i),
        page.call("GroupSource", i), page.call("SourceInfoCollection", i),
        page.call("GetSourceSessionByIndex", i),
      ]);
      const entries = await summary(information);
      const table = await firstTable(session);
      const names = [];
      if (table) {
        const n = await table.get("ColumnCount");
        const proxies = await Promise.all(Array.from({ length: n }, (_, c) => table.call("Item", c)));
        names.push(...await Promise.all(proxies.map((column) => column.get("Name"))));
      }
      const index = String(i);
      const columnChoice = el("select", { class: "column" },
                              names.map((n) => el("option", { value: n, text: n })));
      const withColumn = (command) => () =>
        guard(() => run(command, name, index, columnChoice.value));
      rows.push(el("tr", { class: "source", "data-index": index },
          el("td", { class: "text caption", text: caption }),
          el("td", { class: "text file", text: file }),
          el("td", {}, el("input", { type: "checkbox", class: "use", checked: use !== false && use !== 0,
                                     onchange: command("UseSourceData", name, index) })),
          el("td", { class: "group", text: String(group) }),
          el("td", { class: "text information" },
             entries.map((e) => el("div", {}, el("b", { text: e.name + ": " }), e.text))),
          el("td", { class: "text actions" },
             el("button", { class: "rename", onclick: command("RenameSourceData", name, index) },
                text("Rename", "Rename")),
             el("button", { class: "notes", onclick: command("EditSourceDataNotes", name, index) },
                text("Notes", "Notes")),
             details ? el("button", { class: "details",
                                      onclick: command("EditSourceDataDetails", name, index) },
                             text("Details", "Details"))
                     : null,
             el("button", { class: "delete", onclick: command("DeleteSourceData", name, index) },
                text("Delete", "Delete")),
             names.length ? [columnChoice,
                             el("button", { class: "transform", onclick: withColumn("TransformSourceData") },
                                text("Transform", "Transform")),
                             el("button", { class: "screen", onclick: withColumn("ScreenSourceData") },
                                text("Screen", "Screen"))] : null)));
    }
    host.append(
        el("table", { class: "data sources" },
           el("thead", {}, el("tr", {}, [text("Caption", "Caption"), text("File", "File"),
                                        text("Use", "Use"), text("Group", "Group"),
                                        text("Information", "Information"), ""]
               .map((t) => el("th", { text: t })))),
           el("tbody", {}, rows)),
        el("div", { class: "toolbar" },
           el("button", { class: "group-sources", onclick: command("GroupSourceData", name) },
              text("GroupData", "Group data")),
           el("button", { class: "delete-all", onclick: command("DeleteAllSourceData", name) },
              text("DeleteAllData", "Delete all data"))));
  }

  // The merged table of a data page (its Results' table 0) as a paged table in `host`, with
  // the page's summary above it.
  async function merged(name, host, size = 100) {
    const page = obj(name);
    const results = await page.get("Results");
    const information = await page.get("ResultsInfoCollection");
    const entries = await summary(information);
    const cols = await columns(await firstTable(results));
    const table = el("div", { id: host.id + "-table" });
    host.replaceChildren(entries.length ? summaryList(entries) : "", table);
    if (cols.length) pagedTable(table, cols, size);
    else table.append(el("p", { class: "empty", text: text("NoMergedData", "No merged data.") }));
    return cols;
  }

  // The fitted methods of the Analysis page: [{name, table, results}] in results order.
  async function methods() {
    const results = await obj("Analysis").get("Results");
    const out = [];
    const count = results ? await results.get("Count") : 0;
    for (let i = 0; i < count; ++i) {
      const table = await results.call("Item", i);
      const tree = await child(await table.get("Properties"), "AnalysisResults");
      if (tree) out.push({ name: await table.get("Name"), table, results: tree });
    }
    return out;
  }

  // The text of a message a check or the analysis left ({ErrorCode, Param1, Param2,
  // Param3}), from the language file; its key with its parameters when the file has none.
  function errorText(m) {
    const params = [m.Param1, m.Param2, m.Param3].map((p) => (p === undefined || p === null ? "" : p));
    const given = params.map((p, i) => (p !== "" ? "%" + (i + 1) : null)).filter((p) => p);
    return message(m.ErrorCode, m.ErrorCode + (given.length ? ": " + given.join(", ") : ""), ...params);
  }

  // The analysis's failure in the Analysis page's Results information: {key, text}, or
  // null when it holds none.
  async function analysisError() {
    const results = await obj("Analysis").get("Results");
    const error = results ? await child(await results.get("Info"), "Error") : null;
    const key = await value(error, "ErrorCode", "");
    if (!key) return null;
    const [Param1, Param2, Param3] = await Promise.all(
        ["Param1", "Param2", "Param3"].map((k) => value(error, k, "")));
    return { key, text: errorText({ ErrorCode: key, Param1, Param2, Param3 }) };
  }

  // The name of the best fitted method, or "" when there is none.
  async function bestMethod() {
    for (const m of await methods()) {
      const fit = await child(m.results, "BestFit");
      if (Number(await value(fit, "BestMethod", 0)) !== 0) return m.name;
    }
    return "";
  }

  // ---- dialogs ----
  // A dialog answers once: TRUE after OK has applied its edits, FALSE on Cancel or Escape
  // with nothing changed.
  let answered = false;
  const finish = (answer) => {
    if (answered) return;
    answered = true;
    Tessaron.answer(answer);
  };
  let cancelWired = false;
  let undo = null;
  const cancelled = async () => {
    if (answered) return;
    if (undo) await guard(undo);
    finish(false);
  };
  function wireCancel() {
    if (cancelWired) return;
    cancelWired = true;
    const cancel = $("cancel");
    if (cancel) cancel.addEventListener("click", cancelled);
    document.addEventListener("keydown", (e) => { if (e.key === "Escape") cancelled(); });
  }
  // What Cancel undoes before it answers FALSE (for a page that works on its objects live).
  const onCancel = (fn) => { undo = fn; };

  // Wires OK: it runs `apply` (which may answer false to keep the dialog open) and answers
  // TRUE; a failure of `apply` is shown and the dialog stays open.
  function dialog(apply) {
    wireCancel();
    let busy = false;
    // Enter answers OK, except where it has a meaning of its own (a text area, a button, a
    // list).
    document.addEventListener("keydown", (e) => {
      const t = e.target;
      if (e.key !== "Enter" || e.defaultPrevented || e.altKey || e.ctrlKey || e.shiftKey) return;
      if (t && t.closest && t.closest("textarea, button, select, a, [contenteditable]")) return;
      e.preventDefault();
      $("ok").click();
    });
    $("ok").addEventListener("click", () => guard(async () => {
      if (answered || busy) return;
      busy = true;
      try {
        if (apply && (await apply()) === false) return;
        finish(true);
      } finally {
        busy = false;
      }
    }));
  }

  // A form in `host` of the values `fields` ([{key, label, type: "text" | "number" |
  // "textarea"}]) of `collection` (null: all empty). Answers a function that writes the
  // values the user changed into a collection (by default the same one) and answers the
  // number written; it throws, writing nothing, when a number field holds no number.
  async function fieldForm(host, fields, collection) {
    const form = el("form", { class: "fields", onsubmit: (e) => e.preventDefault() });
    const inputs = [];
    for (const f of fields) {
      const initial = await value(collection, f.key, f.type === "number" ? 0 : "");
      const shown = String(initial);
      const input = f.type === "textarea"
          ? el("textarea", { id: "field-" + f.key, rows: 4, cols: 40 })
          : el("input", { id: "field-" + f.key, size: f.type === "number" ? 12 : 40 });
      input.value = shown;
      inputs.push({ f, input, shown, initial });
      form.append(el("label", { for: input.id, text: f.label }), input);
    }
    host.append(form);
    return async (target = collection) => {
      const changes = [];
      for (const { f, input, shown } of inputs) {
        if (input.value === shown) continue;
        let v = input.value;
        if (f.type === "number") v = fieldNumber(input, f.label);
        changes.push([f.key, v]);
      }
      if (changes.length && typeof target === "function") target = await target();
      for (const [k, v] of changes) await setValue(target, k, v);
      return changes.length;
    };
  }

  // Runs the page's start once the document is ready, showing its failure.
  function start(fn) {
    if ($("ok")) wireCancel();  // a dialog can be cancelled even when its start failed
    const go = () => guard(async () => {
      await reloadTexts();
      await fn();
    }).then(() => document.body.setAttribute("data-ready", "1"));
    if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", go);
    else go();
  }

  return {
    obj, $, el, report, guard, run, command, text, message, applyTexts, isDate, dateText, parseDate,
    num, readNumber, refuse,
    fieldNumber, items, value, child, setValue, summary, stepMessages, summaryList, columns,
    cell, tableOf, pagedTable, firstTable, sources, merged, errorText, analysisError, methods,
    bestMethod, fieldForm, dialog, onCancel, start,
  };
})();

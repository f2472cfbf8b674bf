// The page side of the bridge to the program (docs/bridge.md): every page loads this script
// first and reaches its named objects only through the global Tessaron.
(function () {
  "use strict";
  const handler = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.tessaron;
  const chartVersions = new Map();  // chart handle -> the number of its last redraw
  const listeners = new Map();      // "handle event" -> set of functions

  function asError(reason) {
    if (reason instanceof Error) return reason;
    return new Error(typeof reason === "string" ? reason : String(reason && reason.message || reason));
  }

  function noteCharts(charts) {
    if (!charts) return;
    for (const key of Object.keys(charts)) chartVersions.set(Number(key), charts[key]);
  }

  // How deep a request may nest, as the program bounds it (docs/bridge.md).
  const MAX_DEPTH = 32;

  // Whether `value` nests lists and objects deeper than `levels`; looks no deeper than that.
  function deeper(value, levels) {
    if (value === null || typeof value !== "object") return false;
    if (levels === 0) return true;
    for (const key of Object.keys(value)) {
      if (deeper(value[key], levels - 1)) return true;
    }
    return false;
  }

  // JSON has no NaN or infinities: they go as {$number: "NaN"} and the like, both ways.
  function special(key, value) {
    return typeof value === "number" && !isFinite(value) ? { $number: String(value) } : value;
  }
  function revive(key, value) {
    return value !== null && typeof value === "object" && typeof value.$number === "string" &&
        Object.keys(value).length === 1 ? Number(value.$number) : value;
  }
  // The value of a reply's text; the reviver runs only over a text that holds such a number.
  function parse(text) {
    return text.includes('"$number"') ? JSON.parse(text, revive) : JSON.parse(text);
  }

  // The requests issued in this turn, sent together by the microtask the first of them queued:
  // one message answered by one reply, where a message each would cost the web view a long
  // reply each. Each: {text, resolve, reject}.
  let queue = [];
  // The most UTF-16 units a list may hold: each is at most 3 bytes of the program's bound on
  // a message (1,048,576 bytes). A request longer than that goes alone.
  const LIST_UNITS = Math.floor(1048576 / 3);

  // Sends one request as JSON text and answers the decoded value of its reply; every failure
  // rejects with an Error.
  function send(request) {
    if (!handler) return Promise.reject(new Error("this page is not shown by the program"));
    if (deeper(request, MAX_DEPTH)) {
      return Promise.reject(new Error("the request is nested deeper than " + MAX_DEPTH + " levels"));
    }
    let text;
    try { text = JSON.stringify(request, special); } catch (e) { return Promise.reject(asError(e)); }
    return new Promise((resolve, reject) => {
      if (queue.length === 0) queueMicrotask(flush);
      queue.push({ text, resolve, reject });
    });
  }

  // Posts the turn's requests in order: a list of as many as fit in one message, a lone request
  // as itself.
  function flush() {
    const calls = queue;
    queue = [];
    let start = 0, units = 0;
    for (let i = 0; i < calls.length; ++i) {
      const size = calls[i].text.length + 1;
      if (i > start && units + size > LIST_UNITS) {
        post(calls.slice(start, i));
        start = i;
        units = 0;
      }
      units += size;
    }
    if (calls.length) post(calls.slice(start));
  }

  function post(calls) {
    const lone = calls.length === 1;
    const text = lone ? calls[0].text : "[" + calls.map((c) => c.text).join(",") + "]";
    handler.postMessage(text).then((replyText) => {
      let replies;
      try {
        replies = parse(replyText);
        if (lone) replies = [replies];
      } catch (e) {
        replies = [];
      }
      // Settled in order, each with its own failure; none is left pending.
      calls.forEach((call, i) => {
        const reply = replies[i];
        if (!reply || typeof reply !== "object") {
          call.reject(new Error("the program's reply is no reply"));
        } else if ("error" in reply) {
          call.reject(asError(reply.error));
        } else {
          noteCharts(reply.charts);
          call.resolve(decode(reply.value));
        }
      });
    }, (reason) => {
      const error = asError(reason);
      for (const call of calls) call.reject(error);
    });
  }

  function encode(value) {
    if (value === undefined || value === null) return null;
    if (typeof value === "number" || typeof value === "string" || typeof value === "boolean") {
      return value;
    }
    if (value instanceof Proxy_) {
      return value.name !== undefined ? { $name: value.name } : { $object: value.handle };
    }
    if (value instanceof Date) return { $date: value.getTime() / 86400000 + 25569 };
    if (typeof value === "object" && ("$date" in value || "$array" in value)) return value;
    throw new Error("a value of this kind cannot go to the program");
  }

  function decode(value) {
    if (value && typeof value === "object" && "$object" in value) return new Proxy_(value.$object);
    return value;
  }

  // An object of the page: by its name in the page's map, or by the handle the program gave.
  class Proxy_ {
    constructor(handle, name) {
      this.handle = handle;
      this.name = name;
    }
    target(request) {
      if (this.name !== undefined) request.object = this.name;
      else request.handle = this.handle;
      return request;
    }
    get(member) {
      return send(this.target({ op: "get", member: String(member) }));
    }
    // put(member, value) or put(member, ...indices, value): the value comes last.
    put(member, ...rest) {
      let args;
      try { args = rest.map(encode); } catch (e) { return Promise.reject(e); }
      return send(this.target({ op: "put", member: String(member), args })).then(() => undefined);
    }
    call(member, ...rest) {
      let args;
      try { args = rest.map(encode); } catch (e) { return Promise.reject(e); }
      return send(this.target({ op: "call", member: String(member), args }));
    }
  }

  function handleOf(proxy) {
    if (!(proxy instanceof Proxy_) || proxy.handle === undefined) {
      throw new Error("not an object the program handed out");
    }
    return proxy.handle;
  }

  window.Tessaron = Object.freeze({
    object(name) { return new Proxy_(undefined, String(name)); },
    create(progId) { return send({ op: "create", member: String(progId) }); },
    on(proxy, event, fn) {
      const key = handleOf(proxy) + " " + event;
      if (!listeners.has(key)) {
        listeners.set(key, new Set());
        send({ op: "on", handle: proxy.handle, member: String(event) }).catch((e) => {
          console.error(e.message);
        });
      }
      listeners.get(key).add(fn);
      return () => { const set = listeners.get(key); if (set) set.delete(fn); };
    },
    chartUrl(proxy, w, h) {
      const handle = handleOf(proxy);
      return "tessaron://chart/" + handle + "?w=" + Math.round(w) + "&h=" + Math.round(h) +
          "&v=" + (chartVersions.get(handle) || 0);
    },
    chartClick(proxy, x, y, button) {
      let handle;
      try { handle = handleOf(proxy); } catch (e) { return Promise.reject(e); }
      return send({ op: "click", handle, args: [Math.round(x), Math.round(y), button || 0] });
    },
    siteImageUrl(index) { return "tessaron://site-image/" + Math.trunc(Number(index)); },
    answer(value) {
      let args;
      try { args = [encode(value)]; } catch (e) { return Promise.reject(e); }
      return send({ op: "answer", args });
    },
    // Called by the program: an object event, and a chart redrawn outside a call.
    _event(handle, event, args) {
      const set = listeners.get(handle + " " + event);
      if (!set) return;
      const values = parse(JSON.stringify(args));
      for (const fn of Array.from(set)) {
        try { fn(...values.map(decode)); } catch (e) { console.error(e); }
      }
    },
    _charts(charts) { noteCharts(charts); },
  });
})();

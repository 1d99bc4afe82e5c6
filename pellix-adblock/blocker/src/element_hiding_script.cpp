/*
 * Holds the script that runs in the page and does the hiding there. It first sends a "page"
 * message, then scans the document and watches for added nodes and changed classes or ids. New
 * names are queued by note, sent by report, and the selectors that come back go through apply and
 * hide into a style element written by flushRules. A generichide answer empties the queues and
 * ends the reporting, but selectors already received are still applied. A second run in the same
 * document stops at once, because window.__vuroAdblock is already defined.
 */
#include "pellix/adblock/blocker/element_hiding.hpp"

namespace pellix {

namespace {

// Reports each class name and id once per document, in batches of at most 500
// every 250 ms, and applies rules at most every 250 ms (the first at once):
// restyling a heavy page on every answer kept its main thread busy. One rule
// per selector, so a selector the page cannot parse spoils only its own rule.
constexpr std::string_view kScript = R"js((function () {
  "use strict";
  if (window.__vuroAdblock) return;
  var CHANNEL = "vuroAdblock", MAX_BATCH = 500, DELAY = 250, MARKER = "data-vuro-adblock";
  var seenClasses = new Set(), seenIds = new Set(), applied = new Set();
  var queuedClasses = [], queuedIds = [], reportTimer = null, generichide = false;
  var style = null, waitingRules = "", applyTimer = null, waitingForDom = false;
  var restores = 0, MAX_RESTORES = 20;

  function whenDomLoaded(fn) { document.addEventListener("DOMContentLoaded", fn, { once: true }); }

  function styleElement() {
    if (style && style.isConnected) return style;
    var parent = document.head || document.documentElement;
    if (!parent) return null;
    if (!style) { style = document.createElement("style"); style.setAttribute(MARKER, ""); }
    parent.appendChild(style);
    return style;
  }

  // A page that rewrites its head, or its whole document, takes the sheet with
  // it, and what it hid would show again for good. It goes back, though not
  // without end against a page that keeps taking it out.
  function restoreStyle() {
    if (!style || style.isConnected || restores >= MAX_RESTORES) return;
    if (styleElement()) restores++;
  }

  function flushRules() {
    applyTimer = null;
    if (!waitingRules) return;
    var sheet = styleElement();
    if (!sheet) {
      if (!waitingForDom) { waitingForDom = true; whenDomLoaded(function () { waitingForDom = false; flushRules(); }); }
      return;
    }
    sheet.appendChild(document.createTextNode(waitingRules));
    waitingRules = "";
  }

  function hide(selectors) {
    for (var i = 0; i < selectors.length; i++) {
      var s = selectors[i];
      if (typeof s !== "string" || applied.has(s)) continue;
      applied.add(s);
      waitingRules += s + "{display:none!important}\n";
    }
    if (waitingRules && applyTimer === null) applyTimer = setTimeout(flushRules, style ? DELAY : 0);
  }

  function apply(answer) {
    if (!answer) return;
    if (answer.generichide === true) { generichide = true; queuedClasses = []; queuedIds = []; }
    if (Array.isArray(answer.hide)) hide(answer.hide);
  }

  function send(fields) {
    var message = { v: 1, url: String(location.href) };
    for (var k in fields) message[k] = fields[k];
    var text = JSON.stringify(message);
    try {
      if (typeof window.vuroMessage === "function") {
        Promise.resolve(window.vuroMessage(CHANNEL, text)).then(function (reply) {
          if (reply) apply(JSON.parse(reply));
        }, function () {});
      } else if (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[CHANNEL]) {
        window.webkit.messageHandlers[CHANNEL].postMessage(text);
      } else if (window[CHANNEL] && typeof window[CHANNEL].postMessage === "function") {
        window[CHANNEL].postMessage(text);
      } else if (window.chrome && window.chrome.webview) {
        window.chrome.webview.postMessage(text);
      } else if (typeof window.__vuroAdblockSend === "function") {
        window.__vuroAdblockSend(text);
      }
    } catch (e) {}
  }

  function report() {
    reportTimer = null;
    while (!generichide && (queuedClasses.length || queuedIds.length)) {
      send({ type: "ids", classes: queuedClasses.splice(0, MAX_BATCH), ids: queuedIds.splice(0, MAX_BATCH) });
    }
    queuedClasses = []; queuedIds = [];
  }

  function note(node) {
    if (generichide || !node || node.nodeType !== 1) return;
    var queued = false;
    var id = node.id;
    if (typeof id === "string" && id && !seenIds.has(id)) { seenIds.add(id); queuedIds.push(id); queued = true; }
    var list = node.classList;
    if (list) for (var i = 0; i < list.length; i++) {
      if (!seenClasses.has(list[i])) { seenClasses.add(list[i]); queuedClasses.push(list[i]); queued = true; }
    }
    if (queued && reportTimer === null) reportTimer = setTimeout(report, DELAY);
  }

  function scan(node) {
    note(node);
    if (node && node.querySelectorAll) {
      var found = node.querySelectorAll("[id],[class]");
      for (var i = 0; i < found.length; i++) note(found[i]);
    }
  }

  Object.defineProperty(window, "__vuroAdblock", {
    value: Object.freeze({ apply: apply }), writable: false, configurable: false, enumerable: false
  });
  send({ type: "page" });
  new MutationObserver(function (records) {
    restoreStyle();
    for (var i = 0; i < records.length; i++) {
      var r = records[i];
      if (r.type === "attributes") note(r.target);
      else for (var j = 0; j < r.addedNodes.length; j++) scan(r.addedNodes[j]);
    }
  }).observe(document, { childList: true, subtree: true, attributes: true, attributeFilter: ["class", "id"] });
  if (document.readyState === "loading") whenDomLoaded(function () { scan(document.documentElement); });
  else scan(document.documentElement);
})();
)js";

}  // namespace

// The host must run this text in the page and answer its messages. Through vuroMessage the reply
// comes back as JSON text in a promise; on the other channels the host has to call
// window.__vuroAdblock.apply with a parsed object, since a plain string has neither field and is
// ignored. That object is defined before the first message goes out, so an early answer finds it.
// One report with 1200 classes and 30 ids makes three messages, of 500, 500 and 200 classes.
// MAX_BATCH must not exceed kMaxReportedNames: the reader drops the surplus, and names once seen
// are not sent again.
std::string_view adblock_element_hiding_script() { return kScript; }

}  // namespace pellix

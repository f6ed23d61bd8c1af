#include "host_internals_script.h"

namespace tarnivo::platform {

namespace {

// The channel is looked up once, now, so that later page scripts cannot redirect calls. The web view
// rejects a call with an Error object; the page expects the bare error text, so it is unwrapped.
// The call token is the function's argument: it stays in this closure, never on an object a page script or
// another frame can reach.
constexpr const char* kDefiningFunction = R"JS((function (callToken) {
  'use strict';
  var channel = window.webkit.messageHandlers.tarnivoHost;
  var post = channel.postMessage.bind(channel);
  function errorText(error) {
    return error && typeof error.message === 'string' ? error.message : String(error);
  }
  // A text argument this long travels beside the JSON of the others, as it stands: writing it as JSON would
  // copy and escape it once more on the page's thread, and a database save's text runs to megabytes.
  var LONG_TEXT = 65536;
  function isLongText(value) {
    // A text holding a lone surrogate has no UTF-8 form: it keeps the JSON road, as before.
    return typeof value === 'string' && value.length >= LONG_TEXT &&
      typeof value.isWellFormed === 'function' && value.isWellFormed();
  }
  // The application's commands only (framework commands, "<area>:<command>", read their JSON text alone).
  function splitLongTexts(command, args) {
    if (command.indexOf(':') >= 0 || !args || typeof args !== 'object' || Array.isArray(args) ||
        typeof args.toJSON === 'function') {
      return null;
    }
    var rest = {};
    var texts = [];
    Object.keys(args).forEach(function (key) {
      if (isLongText(args[key])) texts.push([key, args[key]]);
      else rest[key] = args[key];
    });
    return texts.length ? { rest: rest, texts: texts } : null;
  }
  // Typed arrays do not cross the channel as such, so a raw payload travels as a list of byte values.
  function message(command, args) {
    var name = String(command);
    if (args instanceof ArrayBuffer) return [name, null, Array.from(new Uint8Array(args))];
    if (ArrayBuffer.isView(args)) {
      return [name, null, Array.from(new Uint8Array(args.buffer, args.byteOffset, args.byteLength))];
    }
    var split = splitLongTexts(name, args);
    if (split) return [name, JSON.stringify(split.rest), null, split.texts];
    return [name, JSON.stringify(args === undefined ? {} : args)];
  }
  function invoke(command, args) {
    var call;
    try {
      call = message(command, args);
    } catch (error) {
      return Promise.reject(errorText(error));
    }
    return post([callToken, call]).then(function (answer) { return JSON.parse(answer); },
                                        function (error) { throw errorText(error); });
  }
  var label = Object.freeze({ label: 'main' });
  Object.defineProperty(window, '__HOST_INTERNALS__', {
    value: Object.freeze({
      invoke: invoke,
      metadata: Object.freeze({ currentWindow: label, currentWebview: label })
    }),
    writable: false,
    configurable: false,
    enumerable: false
  });
}))JS";

}  // namespace

std::string host_internals_script(const app::CallToken& call_token) {
  // The token is hexadecimal digits, safe inside a quoted script text.
  return std::string(kDefiningFunction) + "('" + call_token.text() + "');\n";
}

}  // namespace tarnivo::platform

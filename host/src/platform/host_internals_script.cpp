#include "host_internals_script.h"

namespace tarnivo::platform {

// The channel is looked up once, now, so that later page scripts cannot redirect calls. The web view
// rejects a call with an Error object; the page expects the bare error text, so it is unwrapped.
const char* const kHostInternalsScript = R"JS((function () {
  'use strict';
  var channel = window.webkit.messageHandlers.tarnivoHost;
  var post = channel.postMessage.bind(channel);
  function errorText(error) {
    return error && typeof error.message === 'string' ? error.message : String(error);
  }
  // Typed arrays do not cross the channel as such, so a raw payload travels as a list of byte values.
  function message(command, args) {
    if (args instanceof ArrayBuffer) return [String(command), null, Array.from(new Uint8Array(args))];
    if (ArrayBuffer.isView(args)) {
      return [String(command), null, Array.from(new Uint8Array(args.buffer, args.byteOffset, args.byteLength))];
    }
    return [String(command), JSON.stringify(args === undefined ? {} : args)];
  }
  function invoke(command, args) {
    var call;
    try {
      call = message(command, args);
    } catch (error) {
      return Promise.reject(errorText(error));
    }
    return post(call).then(function (answer) { return JSON.parse(answer); },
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
})();
)JS";

}  // namespace tarnivo::platform

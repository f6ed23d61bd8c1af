// The probe's stand-in for the bridge: served as the second asset, loaded by the last script element.
window.probeBridgeLoaded = true;

// The plug-in calls the page functions as soon as the engine reports the page as
// loaded, and some engines report that before the page's modules have run. This
// classic script runs first and stands in for the five functions, keeping the calls
// in order until protocol.js takes them over and replays them.
(function () {
    var kMostCallsKept = 256;
    var calls = [];
    ['SPVFD', 'SCVFD', 'SCMFD', 'SAMFD', 'SMMFD'].forEach(function (name) {
        window[name] = function () {
            if (calls.length < kMostCallsKept) calls.push({ name: name, args: Array.prototype.slice.call(arguments) });
        };
    });
    window.cranzelEarlyCalls = calls;
})();

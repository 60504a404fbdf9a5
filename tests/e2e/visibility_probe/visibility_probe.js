// Added to a copy of the real editor page: it counts the page's scope requests and
// its visibility changes, and publishes them as JSON in document.title (the name of
// the browser's window), so that a test can watch them from outside.
(function () {
    var state = { visibility: document.visibilityState, changes: 0, requests: 0 };
    var publish = function () {
        document.title = JSON.stringify(state);
    };
    document.addEventListener('visibilitychange', function () {
        state.visibility = document.visibilityState;
        ++state.changes;
        publish();
    });
    var send = window.IPlugSendMsg;
    window.IPlugSendMsg = function (message) {
        if (message && message.msg === 'SAMFUI') {
            ++state.requests;
            publish();
        }
        return send(message);
    };
    addEventListener('DOMContentLoaded', publish);
})();

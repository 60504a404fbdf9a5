// copied with the page

// The browser build's screenshots (linked with --js-library): the frame as the
// BMP holds it, made a PNG by the browser's own encoder and offered as a
// download.
//
// Implements: halvex_web_png, which copies the frame out of the program's
// memory (one copy, so the caller may free it at once) and returns; the rows
// are turned into a picture a band at a time in tasks of their own between
// frames, the encoding runs off the main thread (canvas.toBlob on a canvas
// kept in memory), and the download is offered when the PNG is ready. Nothing is kept afterwards: the canvas is
// let go, and the download's URL revoked once the browser has taken it.
// Does not implement: a PNG in the page's file system (nothing would ever
// read it there), or a colour profile (the pixels are stored as they are).
var LibraryHalvexWebPng = {
  halvex_web_png: function(pixels, width, height, name) {
    var stride = (width * 3 + 3) & ~3;
    var bgr = HEAPU8.slice(pixels, pixels + stride * height);
    var file = UTF8ToString(name);
    file = file.substring(file.lastIndexOf('/') + 1);
    // A canvas that lives in memory, not on the GPU, so toBlob need not read
    // it back on the main thread first.
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    var context = canvas.getContext('2d', {willReadFrequently: true});
    var image = context.createImageData(width, height);
    // Little-endian words: red in the lowest byte, opaque alpha on top.
    var words = new Uint32Array(image.data.buffer);
    // A band of rows per task, so no frame waits for the whole picture.
    var band = 128, top = 0;
    var next = function() {
      var end = Math.min(top + band, height);
      for (var y = top; y < end; y++) {
        var p = (height - 1 - y) * stride, out = y * width;  // BMP rows run bottom to top
        for (var x = 0; x < width; x++, p += 3)
          words[out + x] = 0xFF000000 | bgr[p] << 16 | bgr[p + 1] << 8 | bgr[p + 2];
      }
      context.putImageData(image, 0, 0, 0, top, width, end - top);
      top = end;
      if (top < height) {
        setTimeout(next, 0);
        return;
      }
      bgr = words = image = null;
      canvas.toBlob(function(blob) {
        canvas.width = canvas.height = 0;  // the bitmap goes now, not at the next collection
        if (!blob) {
          console.error('halvex: screenshot not saved: ' + file + ': the browser could not encode it');
          return;
        }
        var link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = file;
        document.body.appendChild(link);
        link.click();
        link.remove();
        // The download has its own copy once it has begun.
        setTimeout(function() { URL.revokeObjectURL(link.href); }, 1000);
      }, 'image/png');
    };
    setTimeout(next, 0);
  },
};

mergeInto(LibraryManager.library, LibraryHalvexWebPng);

// A TCP relay on 127.0.0.1 that stands for a slow link in front of a server: each chunk goes
// on half a round trip after it came, in each direction and in order, and the first bytes of
// a new connection no earlier than one and a half round trips after the client connected (the
// handshake's round trip and their own half), as a link with that round trip would carry
// them. The relay opens its own connection to the server half a round trip after the client's
// (when the client's SYN would reach the server), so that the server waits one round trip for
// a new connection's first request, as it would behind such a link. Ends and resets go the
// same delayed way behind the data.
import net from 'node:net';

// A queue of actions run at their times, never before an action queued earlier.
function orderedDelays() {
  const queue = [];
  let lastAt = 0;
  let timer = null;
  const pump = () => {
    timer = null;
    while (queue.length && queue[0].at <= Date.now()) queue.shift().run();
    if (queue.length) timer = setTimeout(pump, queue[0].at - Date.now());
  };
  return {
    at(at, run) {
      lastAt = Math.max(at, lastAt);
      queue.push({ at: lastAt, run });
      if (timer === null) pump();
    },
    cancel() {
      queue.length = 0;
      if (timer !== null) clearTimeout(timer);
      timer = null;
    },
  };
}

// Starts the relay to `targetPort` on 127.0.0.1 with a round trip of `rttMs`; `base` is the
// relay's address, `close()` ends it and every connection through it.
export async function startDelayRelay({ targetPort, rttMs }) {
  const half = rttMs / 2;
  const links = new Set();

  const server = net.createServer({ allowHalfOpen: true }, (client) => {
    const connectedAt = Date.now();
    const up = orderedDelays(); // client to server
    const down = orderedDelays(); // server to client
    let upstream = null;
    const link = {
      end() {
        up.cancel();
        down.cancel();
        client.destroy();
        upstream?.destroy();
      },
    };
    links.add(link);
    client.on('close', () => links.delete(link));

    up.at(connectedAt + half, () => {
      if (client.destroyed) return;
      upstream = net.connect({ port: targetPort, host: '127.0.0.1', allowHalfOpen: true });
      upstream.on('data', (chunk) => down.at(Date.now() + half, () => client.write(chunk)));
      upstream.on('end', () => down.at(Date.now() + half, () => client.end()));
      upstream.on('error', () => {});
      upstream.on('close', (hadError) => {
        if (hadError) down.at(Date.now() + half, () => client.resetAndDestroy());
      });
    });
    let first = true;
    client.on('data', (chunk) => {
      const at = first ? Math.max(connectedAt + 3 * half, Date.now() + half) : Date.now() + half;
      first = false;
      up.at(at, () => upstream && !upstream.destroyed && upstream.write(chunk));
    });
    client.on('end', () => up.at(Date.now() + half, () => upstream?.end()));
    client.on('error', () => {});
    client.on('close', (hadError) => {
      if (hadError) up.at(Date.now() + half, () => upstream?.resetAndDestroy());
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    base: `http://127.0.0.1:${server.address().port}`,
    close() {
      for (const link of links) link.end();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

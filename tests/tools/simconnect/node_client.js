// An independent SimConnect client (the npm package node-simconnect) against the tests'
// stand-in server: it opens, defines data, takes the scripted values and transmits one
// event, printing one line for each step.
//   node node_client.js PORT
const sc = require('node-simconnect');

const port = Number(process.argv[2]);
const DEF = 1;
const REQ = 1;
const EVENT = 5;
let sent = false;

setTimeout(() => {
  console.log('TIMEOUT');
  process.exit(2);
}, 10000);

sc.open('node-check', sc.Protocol.KittyHawk, { host: '127.0.0.1', port })
  .then(({ recvOpen, handle }) => {
    console.log(`OPEN ${recvOpen.applicationName}`);
    handle.on('exception', (e) => console.log(`EXCEPTION ${e.exception}`));
    handle.addToDataDefinition(DEF, 'PLANE HEADING DEGREES MAGNETIC', 'degrees', sc.SimConnectDataType.FLOAT64);
    handle.addToDataDefinition(DEF, 'INDICATED ALTITUDE', 'feet', sc.SimConnectDataType.FLOAT64);
    handle.addToDataDefinition(DEF, 'NAV IDENT:1', null, sc.SimConnectDataType.STRING8);
    handle.mapClientEventToSimEvent(EVENT, 'HEADING_BUG_SET');
    handle.requestDataOnSimObject(REQ, DEF, sc.SimConnectConstants.OBJECT_ID_USER, sc.SimConnectPeriod.SIM_FRAME,
      sc.DataRequestFlag.DATA_REQUEST_FLAG_CHANGED);
    handle.on('simObjectData', (d) => {
      if (d.requestID !== REQ) return;
      const hdg = d.data.readFloat64();
      const alt = d.data.readFloat64();
      const ident = d.data.readString8();
      console.log(`DATA ${hdg} ${alt} ${ident}`);
      if (!sent) {
        handle.transmitClientEvent(sc.SimConnectConstants.OBJECT_ID_USER, EVENT, 25, 1,
          sc.EventFlag.EVENT_FLAG_GROUPID_IS_PRIORITY);
        sent = true;
      }
      // The scripted climb settles at 4500 ft within a second.
      if (alt === 4500) {
        console.log('DONE');
        handle.close();
        process.exit(0);
      }
    });
  })
  .catch((e) => {
    console.log(`ERROR ${e.message}`);
    process.exit(1);
  });

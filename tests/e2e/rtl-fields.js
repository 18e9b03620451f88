// Run in the real page by page-script: the device's locale as the window reports it, and the
// computed direction of the item editor's date-time, date, reminder and title fields.
const settle = () => new Promise((resolve) => setTimeout(resolve, 300));
const until = async (test) => {
  for (let i = 0; i < 200 && !test(); i++) await settle();
  if (!test()) throw new Error('the page did not get there');
};
await until(() => document.querySelector('.board .add'));
document.querySelector('.board .add').click();
await until(() => document.querySelector('dialog[open] .plan-editor'));
const switches = () => document.querySelectorAll('dialog[open] .switch-row input[role=switch]');
const direction = (selector) => getComputedStyle(document.querySelector(`dialog[open] ${selector}`)).direction;
switches()[1].click();
await until(() => document.querySelector('dialog[open] input[inputmode=numeric]'));
const result = { device: navigator.language, dateTime: direction('input[type=datetime-local]'), reminders: direction('input[inputmode=numeric]') };
switches()[0].click();
await until(() => document.querySelector('dialog[open] input[type=date]'));
result.date = direction('input[type=date]');
result.title = direction('input[type=text][required]');
return JSON.stringify(result);
